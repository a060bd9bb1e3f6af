// The material database on the main thread: the upgrade pass every editor opening runs, with
// 500 downloaded rows per kind, against the same writes in one transaction on one connection
// opened for them and closed after them, as the pass opens and closes its own (the close
// writes the log back into the file, so both leave the writes on the disk);
// and the full frame load with its position merge at 500 rows against the same two SELECTs on
// one bare connection, each place's icon looked for and each frame's fields put into maps
// keyed by frame, as the load's result holds them.
#include <benchmark/benchmark.h>

#include "bench/support/RatioMain.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Value.h"

namespace {

constexpr int kRows = 500;
constexpr const char* kDecorationTables[] = {
    "decorate_smoke_information", "decorate_words_information", "decorate_loverly_information",
    "decorate_post_information", "decorate_beauty_puzzle_background_information", "decorate_information"};

// A fresh app home with a material database holding kRows downloaded rows per kind, and
// catalogue places (with icons) for every tenth frame.
class MaterialHome {
public:
    MaterialHome() {
        std::string tmpl = "/tmp/razoz-bench-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
        kit::Paths::setHome(path_);
        kit::Paths::ensureLayout();
        { DealImageDatabase db; }
        kit::Database db(DealImageDatabase::dataFilePath());
        db.open();
        kit::Transaction t(db);
        std::vector<std::string> keys;
        std::vector<kit::Value> places, flags;
        for (int i = 0; i < kRows; ++i) {
            const std::string key = "dl" + std::to_string(i) + ".png";
            db.executeUpdate("insert into frameInformation(frameImageName, frameName, frameFlag, frameId, "
                             "framePosition, framePushId, frameCount) values(?, ?, '0', '01', ?, '1', ?)",
                             key, "下载" + std::to_string(i), 13 + i, i % 3 == 0 ? "1" : "0");
            for (const char* table : kDecorationTables)
                db.executeUpdate(std::string("insert into ") + table +
                                     "(decorate_img, decorate_name, decorate_flag, decorate_pos, decorate_push_id) "
                                     "values(?, '', '0', ?, '1')",
                                 key, 10 + i);
            if (i % 10 == 0) {
                keys.push_back(key);
                places.emplace_back(i / 10 + 1);
                flags.emplace_back(2);
                kit::files::makeDirectories(DealImageDatabase::materialFolder());
                kit::files::writeAtomic(kit::files::join(DealImageDatabase::materialFolder(), key), "icon");
            }
        }
        t.commit();
        beauty_frame_db frames;
        frames.insert_postion_with_key(&keys, &places, &flags);
    }
    ~MaterialHome() { kit::files::removeAll(path_); }

private:
    std::string path_;
};

void BM_UpgradePass_Ours(benchmark::State& state) {
    MaterialHome home;
    bench::timedAfterWarmUp(state, [] { DealImageDatabase db; });
}

// What the pass writes, on one connection in one transaction.
void BM_UpgradePass_Base(benchmark::State& state) {
    MaterialHome home;
    bench::timedAfterWarmUp(state, [&] {
        kit::Database db(DealImageDatabase::dataFilePath());
        db.open();
        // The file is in write-ahead-log mode already; commits flush as the app's do.
        db.executeUpdate("pragma synchronous=NORMAL");
        kit::Transaction t(db);
        for (int i = 1; i <= 12; ++i)
            db.executeUpdate("replace into frameInformation(frameImageName, frameName, frameFlag, frameId, "
                             "framePosition, framePushId, frameCount) values(?, ?, '1', 'b1', ?, '000000', '0')",
                             "beauty_frame_sekuai" + std::to_string(i) + ".jpg", "色块", i);
        for (int c = 1; c <= 4; ++c) {
            const std::string table = "colorInformation_class_" + std::to_string(c);
            db.executeUpdate("drop table if exists " + table);
            db.executeUpdate("create table " + table +
                             " (colorImageName text primary key, colorName text, colorDefaultFrame text,colorFlag "
                             "text, colorId text, colorPosition integer default 0, colorPushId text not null default "
                             "'1000000')");
        }
        for (int i = 1; i <= 8; ++i)
            db.executeUpdate("replace into colorInformation_class_1(colorImageName, colorName, colorFlag, colorPosition) "
                             "values(?, 'x', '1', ?)",
                             "look" + std::to_string(i) + ".jpg", i);
        db.executeUpdate("delete from specialInformation1_2 where special_flag = '0'");
        for (int i = 0; i < 39; ++i) {
            const std::string key = "beauty_special_" + std::to_string(i) + ".jpg";
            db.executeUpdate("replace into specialInformation1_2(special_img, special_name, special_flag, special_pos, "
                             "special_type) values(?, 'x', '1', ?, '0')",
                             key, i);
            db.executeUpdate("replace into inner_specialInformation(special_img, special_pos) values(?, ?)", key, i);
            for (int row = 0; row < 6; ++row)
                db.executeUpdate("replace into special_information_info(special_img, rate_type, comOp, cutOp, toumin) "
                                 "values(?, ?, 1, 2, 100)",
                                 key, 110 + row);
        }
        for (const char* table : kDecorationTables)
            db.executeQuery(std::string("select 1 from ") + table + " where decorate_img = ?", "beauty_smoke_1.jpg");
        t.commit();
    });
}

void BM_FrameLoad_Ours(benchmark::State& state) {
    MaterialHome home;
    beauty_frame_db frames;
    bench::timedAfterWarmUp(state, [&] {
        frames.reset_frame_table();
        benchmark::DoNotOptimize(frames.maxPosition());
    });
}

void BM_FrameLoad_Base(benchmark::State& state) {
    MaterialHome home;
    const std::string folder = DealImageDatabase::materialFolder() + "/";
    bench::timedAfterWarmUp(state, [&] {
        kit::Database db(DealImageDatabase::dataFilePath());
        db.open();
        std::map<int, std::string> places;
        auto placed = db.executeQuery("select frameImageName, framePosition, frame_save_flag from frame_position");
        while (placed.next()) {
            struct stat st {};
            const std::string key = placed.text(0);
            if (::stat((folder + key).c_str(), &st) == 0 && placed.integer(2) == 2)
                places[int(placed.integer(1)) - 1] = key;
        }
        std::map<std::string, std::string> names, flags, ids, pushIds;
        std::map<std::string, int> order;
        auto rows = db.executeQuery("select * from frameInformation where frameCount <> '2' order by framePosition");
        for (int k = 1; rows.next(); ++k) {
            const std::string key = rows.text(0);
            names[key] = rows.text(1);
            flags[key] = rows.text(2);
            ids[key] = rows.text(3);
            pushIds[key] = rows.text(5);
            order[key] = k;
        }
        benchmark::DoNotOptimize(places.size() + names.size() + order.size());
    });
}

BENCHMARK(BM_UpgradePass_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpgradePass_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLoad_Base)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithRatios(argc, argv); }
