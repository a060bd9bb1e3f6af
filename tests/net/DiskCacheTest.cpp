/*
 * Exercises DiskCache, which stores values under keys of any text, each as a data file plus a
 * metadata file holding its expiry. The fixture runs a manual clock in a temporary home.
 * Single-thread tests cover expiry, key-to-file-name mapping, damaged entries, moving a file in,
 * UTF-8 text and sweeping. Threaded tests check that readers only ever see whole values, that a
 * background store is readable at once and loses to anything after it, and that reading a file
 * happens outside the cache's lock. DiskCacheOrder replays scripted sequences of held, background,
 * failing and removing operations against the shared cache through its write hook, beside a reader
 * that watches for the key going back.
 */
#include "kit/net/DiskCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "tests/support/PoolHold.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

using kit::DiskCache;
using kit::files::join;

// Paths of the files in dir whose names end with suffix.
std::vector<std::string> filesEnding(const std::string& dir, const std::string& suffix) {
    // Only names strictly longer than suffix count, so a file named exactly ".data" is not
    // matched.
    std::vector<std::string> out;
    for (const auto& name : kit::files::list(dir))
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(join(dir, name));
    return out;
}

class DiskCacheTest : public testing::Test {
protected:
    razoz::test::TempHome home;
    // Declared before the cache; the expiry tests move time only by calling advance on it.
    kit::ManualClock clock;
    std::string dir = join(home.path(), "cache");
    DiskCache cache{dir};
};

TEST_F(DiskCacheTest, EntriesExpireByTheClock) {
    // Entries stored without a lifetime get 100 seconds, while "reply" carries its own 300.
    cache.setDefaultTimeOut(100);
    ASSERT_TRUE(cache.storeText("reply", "<xml/>", 300));
    ASSERT_TRUE(cache.storeData("default", "bytes"));

    clock.advance(kit::seconds(99));
    EXPECT_EQ(cache.text("reply").value_or(""), "<xml/>");
    EXPECT_EQ(cache.data("default").value_or(""), "bytes");

    clock.advance(kit::seconds(1));  // the default lifetime is over at its last second
    EXPECT_FALSE(cache.contains("default"));
    EXPECT_FALSE(cache.data("default"));
    EXPECT_TRUE(cache.contains("reply"));

    // At 300 seconds in total, reply's own lifetime is over too.
    clock.advance(kit::seconds(200));
    EXPECT_FALSE(cache.text("reply"));
    // A fresh store brings the key back with a new lifetime.
    ASSERT_TRUE(cache.storeText("reply", "new"));
    EXPECT_EQ(cache.text("reply").value_or(""), "new");
}

TEST_F(DiskCacheTest, KeysOfAnyTextStayApartAndNameOnlySafeFiles) {
    const std::vector<std::string> keys = {
        "http://h/p.php?a=1&b=2", "../../etc/passwd", "中文/键", "", std::string("\0\xFF/..", 5), std::string(5000, 'k'),
        "d41d8cd98f00b204e9800998ecf8427e"};
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(cache.storeData(keys[i], "value" + std::to_string(i)));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(cache.data(keys[i]).value_or(""), "value" + std::to_string(i));
    // Every name in the folder passes isSafeName, and no etc folder appeared above it, so no key
    // became path text.
    for (const auto& name : kit::files::list(dir)) EXPECT_TRUE(kit::files::isSafeName(name)) << name;
    EXPECT_FALSE(kit::files::exists(join(home.path(), "etc")));
    // Overwriting keeps one entry per key: no stale data file is left behind.
    ASSERT_TRUE(cache.storeData(keys[0], "again"));
    EXPECT_EQ(cache.data(keys[0]).value_or(""), "again");
    // Seven keys still give seven data files after the overwrite.
    EXPECT_EQ(filesEnding(dir, ".data").size(), keys.size());
}

TEST_F(DiskCacheTest, DamagedEntriesReadAsMissing) {
    // Each damage acts on the single stored entry "k", so the .at(0) lookups find its files.
    struct Damage {
        const char* what;
        std::function<void(const std::string& dir)> apply;
    };
    const Damage damages[] = {
        {"truncated meta", [](const std::string& dir) {
             auto meta = filesEnding(dir, ".meta").at(0);
             auto text = kit::files::read(meta).value();
             kit::files::writeAtomic(meta, text.substr(0, text.size() / 2));
         }},
        {"empty meta", [](const std::string& dir) { kit::files::writeAtomic(filesEnding(dir, ".meta").at(0), ""); }},
        {"meta naming a file elsewhere", [](const std::string& dir) {
             kit::files::writeAtomic(filesEnding(dir, ".meta").at(0),
                                     R"({"key":"6b","expires":1e12,"file":"../x.data","size":1})");
         }},
        {"data file gone", [](const std::string& dir) { kit::files::remove(filesEnding(dir, ".data").at(0)); }},
        {"data file cut short", [](const std::string& dir) {
             kit::files::writeAtomic(filesEnding(dir, ".data").at(0), "part");
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(cache.clear());
        ASSERT_TRUE(cache.storeData("k", "complete value"));
        d.apply(dir);
        // Every damage makes the entry read as missing through data, contains and filePath alike.
        EXPECT_FALSE(cache.data("k"));
        EXPECT_FALSE(cache.contains("k"));
        EXPECT_FALSE(cache.filePath("k"));
        // The key is usable again.
        ASSERT_TRUE(cache.storeData("k", "fresh"));
        EXPECT_EQ(cache.data("k").value_or(""), "fresh");
    }
}

TEST_F(DiskCacheTest, StoreFileMovesItIn) {
    const std::string source = join(home.path(), "download.jpg");
    ASSERT_TRUE(kit::files::writeAtomic(source, "jpeg bytes"));
    // storeFile moves the source in rather than copying it, so the source is gone afterwards.
    ASSERT_TRUE(cache.storeFile("http://h/a.jpg", source, DiskCache::kPictureTimeOut));
    EXPECT_FALSE(kit::files::exists(source));
    auto path = cache.filePath("http://h/a.jpg");
    ASSERT_TRUE(path);
    EXPECT_EQ(kit::files::read(*path).value_or(""), "jpeg bytes");

    // A missing source fails and records nothing under the key.
    EXPECT_FALSE(cache.storeFile("missing", join(home.path(), "absent.jpg")));
    EXPECT_FALSE(cache.contains("missing"));
}

TEST_F(DiskCacheTest, TextMustBeUtf8AndRemoveAndClearWork) {
    ASSERT_TRUE(cache.storeData("bin", "\xFF\xFE"));
    EXPECT_TRUE(cache.data("bin"));
    // text refuses bytes that are not valid UTF-8, while data returns them as stored.
    EXPECT_FALSE(cache.text("bin"));

    ASSERT_TRUE(cache.storeText("a", "1"));
    EXPECT_TRUE(cache.remove("a"));
    EXPECT_FALSE(cache.contains("a"));
    // Removing a key that was never stored still counts as success.
    EXPECT_TRUE(cache.remove("never stored"));
    EXPECT_TRUE(cache.clear());
    EXPECT_FALSE(cache.contains("bin"));
}

TEST_F(DiskCacheTest, RemoveExpiredSweepsOldAndDamagedEntries) {
    ASSERT_TRUE(cache.storeData("short", "s", 10));
    ASSERT_TRUE(cache.storeData("long", "l", 1000));
    // A data file with no metadata, as a crash might leave.
    ASSERT_TRUE(kit::files::writeAtomic(join(dir, "stray.data"), "left by a crash"));
    clock.advance(kit::seconds(20));
    // At 20 seconds only "short" has expired, so the count is 1, yet the stray file is swept too,
    // as the data file count below shows.
    EXPECT_EQ(cache.removeExpired(), 1u);
    EXPECT_EQ(filesEnding(dir, ".data").size(), 1u);
    EXPECT_EQ(cache.data("long").value_or(""), "l");
}

TEST_F(DiskCacheTest, ReadersAndWritersOnManyThreadsSeeWholeValues) {
    const std::string a(20000, 'a'), b(30000, 'b');
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // Threads write or read by the parity of t + i, and writers pick a or b by t's
                // parity, so both values are written and read throughout.
                if ((t + i) % 2 == 0) {
                    cache.storeData("shared", t % 2 ? a : b);
                } else if (auto v = cache.data("shared"); v && *v != a && *v != b) {
                    ++torn;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(torn.load(), 0);
    auto last = cache.data("shared");
    ASSERT_TRUE(last);
    EXPECT_TRUE(*last == a || *last == b);
}

// A store in the background returns at once; until it is written its bytes stand in for the
// entry (never an older file), and whatever comes after it for the key wins.
TEST_F(DiskCacheTest, ABackgroundStoreIsReadableAtOnceAndWhatComesAfterItWins) {
    // Each case runs one more operation while the background store of "fresh" is still held; after
    // is what the key reads once every write is done.
    struct Case {
        const char* what;
        std::function<void(DiskCache&)> meanwhile;
        std::optional<std::string> after;  // the entry once everything is written
    } cases[] = {
        {"nothing", [](DiskCache&) {}, "fresh"},
        {"a store", [](DiskCache& c) { ASSERT_TRUE(c.storeData("k", "newer")); }, "newer"},
        {"a remove", [](DiskCache& c) { c.remove("k"); }, std::nullopt},
        {"a clear", [](DiskCache& c) { c.clear(); }, std::nullopt},
        {"another background store",
         [](DiskCache& c) { c.storeDataInBackground("k", std::make_shared<const std::string>("newest")); }, "newest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cache.clear());
        // "old" is on disk and must never show through while "fresh" is pending.
        ASSERT_TRUE(cache.storeData("k", "old"));
        {
            // PoolHold keeps worker tasks from starting until it is destroyed at the closing
            // brace.
            razoz::test::PoolHold hold;  // the write waits for a worker
            cache.storeDataInBackground("k", std::make_shared<const std::string>("fresh"), 10);
            EXPECT_EQ(cache.data("k").value_or(""), "fresh");
            EXPECT_TRUE(cache.contains("k"));
            ASSERT_TRUE(cache.pendingData("k"));
            EXPECT_FALSE(cache.filePath("k"));  // "old" is out of date, "fresh" not in a file yet
            c.meanwhile(cache);
        }
        // Lets the held write run before the outcome is checked.
        cache.waitForBackgroundStores();
        EXPECT_FALSE(cache.pendingData("k"));
        EXPECT_EQ(cache.data("k"), c.after);
        if (c.after) {
            const auto path = cache.filePath("k");
            ASSERT_TRUE(path);
            EXPECT_EQ(kit::files::read(*path), c.after);
        }
        // One data file for the entry, none left by what lost.
        EXPECT_EQ(filesEnding(dir, ".data").size(), c.after ? 1u : 0u);
    }
}

TEST_F(DiskCacheTest, ABackgroundStoresLifetimeCountsFromTheStore) {
    {
        razoz::test::PoolHold hold;
        // The lifetime of 10 counts from this call: at 6 seconds the entry is live, and at 11 it
        // has expired although its write has not yet run.
        cache.storeDataInBackground("k", std::make_shared<const std::string>("bytes"), 10);
        clock.advance(kit::seconds(6));
        EXPECT_TRUE(cache.contains("k"));
        clock.advance(kit::seconds(5));
        EXPECT_FALSE(cache.contains("k"));  // over before it was even written
        EXPECT_FALSE(cache.data("k"));
    }
    cache.waitForBackgroundStores();
    // Once the write has run, the entry is still expired.
    EXPECT_FALSE(cache.data("k"));
}

// A worker's read of a large entry holds up nobody: the lock guards finding the file, not
// reading it. A reader of an entry replaced meanwhile still gets a whole value.
TEST_F(DiskCacheTest, AnEntryIsReadOutsideTheLock) {
    // 4 << 20 is 4 MiB of 'b'.
    const std::string big(4 << 20, 'b');
    ASSERT_TRUE(cache.storeData("big", big));
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false, open = false;
    // The hook runs while data reads the file; it signals reading and then blocks until open is
    // set, holding the read partway through.
    cache.setReadHook([&] {
        std::unique_lock lock(mutex);
        reading = true;
        changed.notify_all();
        changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return open; });
    });
    auto read = std::async(std::launch::async, [&] { return cache.data("big"); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)), [&] { return reading; }));
    }
    // Clears the hook so the reads in others below are not held as well.
    cache.setReadHook({});
    // Meanwhile, from another thread, each of these must end while the read is held.
    auto others = std::async(std::launch::async, [&] {
        // Each of these must finish while the big read is blocked: finding the path, replacing the
        // value, a miss on another key and reading back the replacement.
        return cache.filePath("big").has_value() && cache.storeData("big", "replaced") && cache.contains("small") == false &&
               cache.data("big") == std::optional<std::string>("replaced");
    });
    const bool done = others.wait_for(razoz::test::scaled(std::chrono::seconds(20))) == std::future_status::ready;
    {
        // open is set whatever happened above, so the held read is released even if others timed
        // out.
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    EXPECT_TRUE(done) << "a look-up waited for another thread's read";
    EXPECT_TRUE(others.get());
    // The held reader still returns the whole 4 MiB value, although the entry was replaced
    // meanwhile.
    EXPECT_EQ(read.get(), std::optional<std::string>(big));
    // Only the replacement's data file remains.
    EXPECT_EQ(filesEnding(dir, ".data").size(), 1u);
}

// The shared cache through sequences of stores that overlap: plain ones held in their write,
// background ones held behind the worker pool, failing ones, removes, clears and a change of
// home. A value names its order ("1" is older than "2"); one with '!' fails its write. Each
// sequence runs beside a reader that checks the key never goes back to an older value.
class DiskCacheOrder : public testing::Test {
protected:
    struct Step {
        // Plain stores storeData on its own thread; Background uses storeDataInBackground; LetGo
        // releases a held plain store; HoldPool and ReleasePool create and drop a PoolHold;
        // OtherHome and BackHome switch the home; Expect reads the key.
        enum Kind { Plain, Background, LetGo, HoldPool, ReleasePool, Remove, Clear, OtherHome, BackHome, Expect } kind;
        std::string value;   // Expect: "" for missing
        bool held = false;   // Plain: held in its write until LetGo
    };
    static Step plain(std::string v) { return {Step::Plain, std::move(v)}; }
    static Step heldPlain(std::string v) { return {Step::Plain, std::move(v), true}; }
    static Step background(std::string v) { return {Step::Background, std::move(v)}; }
    static Step letGo(std::string v) { return {Step::LetGo, std::move(v)}; }
    static Step expect(std::string v) { return {Step::Expect, std::move(v)}; }
    static Step step(Step::Kind kind) { return {kind, ""}; }

    static bool fails(std::string_view v) { return v.find('!') != std::string_view::npos; }
    // The order a value names; none for another home's values ("b...") and failing ones.
    static std::optional<int> rank(const std::string& v) {
        // Empty values, values not starting with a digit and values containing '!' have no rank,
        // so the reader ignores them.
        if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || fails(v)) return std::nullopt;
        return std::stoi(v);
    }

    razoz::test::TempHome home;
    // The shared cache follows the current home, which the OtherHome step changes.
    DiskCache& cache = DiskCache::shared();
    const std::string otherHome = join(home.path(), "other");

    std::mutex mutex;
    std::condition_variable changed;
    // holding lists values whose write should block, inHook those blocked in the hook right now,
    // and letGoes those allowed through.
    std::set<std::string> holding, inHook, letGoes;  // guarded by mutex

    void SetUp() override {
        // Each data write passes its bytes here; a held value waits until let go, and the return
        // value decides whether the write succeeds, failing for any value with '!'.
        cache.setWriteHook([this](std::string_view bytes) {
            std::unique_lock lock(mutex);
            const std::string v(bytes);
            if (holding.count(v)) {
                inHook.insert(v);
                changed.notify_all();
                changed.wait(lock, [&] { return letGoes.count(v) > 0; });
            }
            return !fails(v);
        });
    }
    void TearDown() override {
        cache.setWriteHook({});
        // Drains background stores so none of them spills into the next test.
        cache.waitForBackgroundStores();
    }

    void run(const std::vector<Step>& steps, const std::string& after) {
        std::atomic<bool> stop{false};
        std::atomic<int> wentBack{0};
        std::string wentBackHow;  // the reader's alone until joined
        // The reader keeps the highest rank seen; a later lower-ranked read counts as going back,
        // and the first one is described in wentBackHow.
        std::thread reader([&] {
            int newest = 0;
            while (!stop) {
                const auto v = cache.data("k");
                const auto r = v ? rank(*v) : std::nullopt;
                if (r && *r < newest && wentBack++ == 0) wentBackHow = *v + " after " + std::to_string(newest);
                if (r) newest = std::max(newest, *r);
            }
        });
        std::map<std::string, std::future<bool>> plains;
        std::optional<razoz::test::PoolHold> pool;
        // However a sequence ends, nothing stays held and the reader stops.
        struct Ending {
            std::function<void()> run;
            ~Ending() { run(); }
        } ending{[&] {
            {
                std::lock_guard lock(mutex);
                letGoes = holding;
                changed.notify_all();
            }
            for (auto& [v, done] : plains) done.wait();
            pool.reset();
            cache.waitForBackgroundStores();
            stop = true;
            if (reader.joinable()) reader.join();
        }};
        for (const Step& s : steps) {
            SCOPED_TRACE(std::to_string(int(s.kind)) + " " + s.value);
            switch (s.kind) {
                case Step::Plain: {
                    if (s.held) {
                        std::lock_guard lock(mutex);
                        holding.insert(s.value);
                    }
                    // A held plain store gets its own thread, and the step waits until it reaches
                    // the hook, so the later steps happen while it is mid-write.
                    auto done = std::async(std::launch::async, [this, v = s.value] { return cache.storeData("k", v); });
                    if (s.held) {
                        plains[s.value] = std::move(done);
                        std::unique_lock lock(mutex);
                        if (!changed.wait_for(lock, razoz::test::scaled(std::chrono::seconds(20)),
                                              [&] { return inHook.count(s.value) > 0; }))
                            return ADD_FAILURE() << "the store of " << s.value << " never began its write";
                    } else {
                        // An unheld store is awaited here and must succeed unless its value has
                        // '!'.
                        EXPECT_EQ(done.get(), !fails(s.value));
                    }
                    break;
                }
                case Step::Background:
                    cache.storeDataInBackground("k", std::make_shared<const std::string>(s.value));
                    break;
                case Step::LetGo: {
                    {
                        std::lock_guard lock(mutex);
                        letGoes.insert(s.value);
                        changed.notify_all();
                    }
                    // Waits for the released store and checks its result.
                    EXPECT_EQ(plains.at(s.value).get(), !fails(s.value));
                    plains.erase(s.value);
                    break;
                }
                case Step::HoldPool: pool.emplace(); break;
                case Step::ReleasePool: pool.reset(); break;
                case Step::Remove: cache.remove("k"); break;
                case Step::Clear: EXPECT_TRUE(cache.clear()); break;
                // Changing the home moves the shared cache to another folder, whose entries are
                // separate.
                case Step::OtherHome: kit::Paths::setHome(otherHome); break;
                case Step::BackHome: kit::Paths::setHome(home.path()); break;
                case Step::Expect:
                    EXPECT_EQ(cache.data("k").value_or(""), s.value);
                    EXPECT_EQ(cache.contains("k"), !s.value.empty());
                    break;
            }
        }
        // Called here so the checks below see a joined reader and drained stores.
        ending.run();
        EXPECT_EQ(wentBack.load(), 0) << "a reader saw " << wentBackHow;
        EXPECT_TRUE(plains.empty()) << "a held store was never let go";
        EXPECT_EQ(cache.data("k").value_or(""), after);
        EXPECT_FALSE(cache.pendingData("k"));
        // The entry's one data file and no other: none left by what lost or failed.
        EXPECT_EQ(filesEnding(cache.folder(), ".data").size(), after.empty() ? 0u : 1u);
        if (!after.empty()) {
            EXPECT_EQ(kit::files::read(cache.filePath("k").value_or("")), after);
        }
    }
};

TEST_F(DiskCacheOrder, AKeyNeverGoesBackAndAFailedStoreLeavesItAsItWas) {
    using S = Step;
    // In these cases a background store is visible at once even while held, a later store wins
    // even when an earlier one is written after it, a failing store leaves whatever was visible
    // before it, and remove or clear drops stores already on their way.
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::string after;
    } cases[] = {
        {"a plain store begins after a background one",
         {plain("1"), step(S::HoldPool), background("2"), heldPlain("3"), expect("2"), letGo("3"), expect("3"),
          step(S::ReleasePool)},
         "3"},
        {"the plain store fails: the background one still lands",
         {plain("1"), step(S::HoldPool), background("2"), heldPlain("3!"), expect("2"), letGo("3!"), expect("2"),
          step(S::ReleasePool)},
         "2"},
        {"a failing plain store alone",
         {plain("1"), plain("2!"), expect("1")},
         "1"},
        {"a failing background store",
         {plain("1"), step(S::HoldPool), background("2!"), step(S::ReleasePool)},
         "1"},
        {"an older plain store is written after a newer background one shows",
         {plain("1"), heldPlain("2"), step(S::HoldPool), background("3"), expect("3"), letGo("2"), expect("3"),
          step(S::ReleasePool)},
         "3"},
        {"the background store fails after an older plain one was written",
         {plain("1"), heldPlain("2"), step(S::HoldPool), background("3!"), letGo("2"), step(S::ReleasePool)},
         "2"},
        {"an older plain store is written after a newer plain one",
         {plain("1"), heldPlain("2"), plain("3"), expect("3"), letGo("2"), expect("3")},
         "3"},
        {"a remove while both are on their way",
         {plain("1"), step(S::HoldPool), background("2"), heldPlain("3"), step(S::Remove), expect(""), letGo("3"),
          expect(""), step(S::ReleasePool)},
         ""},
        {"a clear while both are on their way",
         {plain("1"), step(S::HoldPool), background("2"), heldPlain("3"), step(S::Clear), expect(""), letGo("3"),
          expect(""), step(S::ReleasePool)},
         ""},
        {"a store after a remove",
         {plain("1"), step(S::HoldPool), background("2"), step(S::Remove), background("3"), expect("3"),
          step(S::ReleasePool)},
         "3"},
        {"another home meanwhile",
         {plain("1"), step(S::HoldPool), background("2"), step(S::OtherHome), expect(""), plain("b"), expect("b"),
          step(S::Clear), step(S::BackHome), expect("2"), step(S::ReleasePool)},
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty cache and empty hook sets.
        ASSERT_TRUE(cache.clear());
        {
            std::lock_guard lock(mutex);
            holding.clear();
            inHook.clear();
            letGoes.clear();
        }
        run(c.steps, c.after);
        // Restores the home so the next case starts from the test's home.
        kit::Paths::setHome(home.path());
    }
}

TEST(DiskCacheShared, LivesInTheCurrentHomesCaches) {
    razoz::test::TempHome home;
    auto& shared = DiskCache::shared();
    // The shared cache lives in a DiskCache folder under Paths::caches, and its default lifetime
    // is 86400 seconds, one day.
    EXPECT_EQ(shared.folder(), join(kit::Paths::caches(), "DiskCache"));
    EXPECT_EQ(shared.defaultTimeOut(), 86400);
    ASSERT_TRUE(shared.storeText("k", "v"));
    EXPECT_EQ(shared.text("k").value_or(""), "v");
    // The folder exists once something has been stored.
    EXPECT_TRUE(kit::files::isDirectory(join(kit::Paths::caches(), "DiskCache")));
}

}  // namespace
