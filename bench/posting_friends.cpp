// The @-friend database with 10,000 friends (the networks' lists go up to that many), two ways:
// - ours: DBOper's import (one transaction, avatar names checked) and the picker's read of the
//   list grouped by index title;
// - the yardstick: bare sqlite3 on a copy of the same shipped database, the same rows (avatar
//   URL digests included, by bare libcrypto) inserted by one prepared statement in one
//   transaction and selected back into the same grouping.
// Each run reports its peak heap (C++ allocations) and SQLite's own peak; the ratio
// ours/Sqlite is printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/support/RatioMain.h"

#include "Classes/posting/DBOper.h"
#include "Classes/posting/ZorazFriendViewCtl.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

// --- peak heap of the C++ side; on only around one untimed pass ---

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

[[gnu::noinline]] void* countedMalloc(size_t n) {
    void* p = std::malloc(n);
    if (p && gCounting.load(std::memory_order_relaxed)) {
        const long long size = static_cast<long long>(malloc_usable_size(p));
        const long long now = gLive.fetch_add(size) + size;
        long long peak = gPeak.load();
        while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}
[[gnu::noinline]] void countedFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed)) gLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

}  // namespace

void* operator new(size_t n) {
    void* p = countedMalloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }

namespace {

constexpr int kFriends = 10000;
constexpr const char* kNetwork = "VEXA";
constexpr const char* kAccount = "9";

// Names as the networks send them: Chinese, Latin and digits, so every index title occurs.
const std::vector<FriendEntry>& friends() {
    static const std::vector<FriendEntry> list = [] {
        static const char* const kStarts[] = {"王", "李", "张", "刘", "陈", "杨", "alice", "Bob", "zoe", "9号"};
        std::vector<FriendEntry> out;
        out.reserve(kFriends);
        for (int i = 0; i < kFriends; ++i) {
            const std::string n = std::to_string(i);
            out.push_back({std::to_string(100000 + i), std::string(kStarts[i % 10]) + "食客" + n,
                           "http://img.example/avatar/" + n + ".jpg", false});
        }
        return out;
    }();
    return list;
}

struct Row {
    std::string uid, name, imgUrl, imgUri;
    bool selected = false;
};
using Grouped = std::map<std::string, std::vector<Row>>;

// The lower-case hex MD5 of a URL, as the friend table keeps it ("" for no URL).
std::string md5Hex(const std::string& url) {
    if (url.empty()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(url.data(), url.size(), digest, &size, EVP_md5(), nullptr) != 1) std::abort();
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(size * 2, '0');
    for (unsigned int i = 0; i < size; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

// The same rows in the same grouping, by sqlite3 alone.
size_t bareImportAndRead(sqlite3* db, const std::string& key) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM friend_tbl WHERE partner_name=?", -1, &del, nullptr);
    sqlite3_bind_text(del, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO friend_tbl (partner_name,uid,name,img_url,img_url_md5,has_img,img_uri,"
                       "beSelected) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &ins, nullptr);
    for (const FriendEntry& f : friends()) {
        const std::string uri = key + "_" + f.id + ".jpg";
        sqlite3_bind_text(ins, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, f.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, f.screen_name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, f.profile_image_url.c_str(), -1, SQLITE_TRANSIENT);
        const std::string md5 = md5Hex(f.profile_image_url);
        sqlite3_bind_text(ins, 5, md5.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 6, 0);
        sqlite3_bind_text(ins, 7, uri.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 8, "0", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    Grouped grouped;
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT uid,name,img_url,img_uri,beSelected,FirstSortSection FROM friend_tbl WHERE partner_name=? "
                       "ORDER BY rowid DESC",
                       -1, &sel, nullptr);
    sqlite3_bind_text(sel, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    auto text = [sel](int col) {
        const unsigned char* t = sqlite3_column_text(sel, col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    size_t rows = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        grouped[text(5)].push_back({text(0), text(1), text(2), text(3), text(4) == "1"});
        ++rows;
    }
    sqlite3_finalize(sel);
    return rows;
}

size_t oursImportAndRead() {
    if (DBOper::import_friends(DBOper::partnerKey(kNetwork, kAccount), friends()) != 0) std::abort();
    auto lists = ZorazFriendViewCtl::readLists(kNetwork, kAccount);
    if (!lists) std::abort();
    size_t rows = 0;
    for (const auto& [title, list] : lists->byTitle) rows += list.size();
    return rows;
}

// Peak heap and SQLite's peak of one untimed pass, as counters.
template <typename Pass>
void reportPeaks(benchmark::State& state, Pass&& pass) {
    sqlite3_memory_highwater(1);
    const long long sqliteBase = sqlite3_memory_used();
    gCounting = true;
    const long long base = gLive.load();
    gPeak.store(base);
    const size_t rows = pass();
    gCounting = false;
    state.counters["peak_heap_KiB"] = double(gPeak.load() - base) / 1024;
    state.counters["sqlite_peak_KiB"] = double(sqlite3_memory_highwater(0) - sqliteBase) / 1024;
    if (rows != size_t(kFriends)) state.SkipWithError("not every friend came back");
}

void BM_FriendImport_Ours(benchmark::State& state) {
    reportPeaks(state, oursImportAndRead);
    for (auto _ : state) benchmark::DoNotOptimize(oursImportAndRead());
    state.SetItemsProcessed(state.iterations() * kFriends);
}

void BM_FriendImport_Sqlite(benchmark::State& state) {
    const std::string copy = kit::Paths::documents() + "/bare_friends.sqlite3";
    if (!kit::files::copy(DBOper::dataFilePath(), copy)) std::abort();
    sqlite3* db = nullptr;
    if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK) std::abort();
    const std::string key = DBOper::partnerKey(kNetwork, kAccount);
    reportPeaks(state, [&] { return bareImportAndRead(db, key); });
    for (auto _ : state) benchmark::DoNotOptimize(bareImportAndRead(db, key));
    state.SetItemsProcessed(state.iterations() * kFriends);
    sqlite3_close(db);
}

BENCHMARK(BM_FriendImport_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriendImport_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char home[] = "/tmp/razoz-bench-friends-XXXXXX";
    if (!mkdtemp(home)) return 1;
    kit::Paths::setHome(home);
    kit::Paths::ensureLayout();
    kit::Log::setLevel(kit::Log::Level::Warning);
    DBOper::initDB();
    const int rc = bench::runWithRatios(argc, argv);
    kit::files::removeAll(home);
    return rc;
}
