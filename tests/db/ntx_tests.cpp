// The index's B-tree against a sorted multiset: random inserts and removals
// with keys so wide that a page holds four, so every split, borrow and merge
// happens many times; the walk both ways and every seek must agree with the
// set after each round, and again after the file is opened anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "db/errors.h"
#include "db/ntx.h"
#include "host/drive.h"
#include "support/temp_folder.h"

namespace {

using dosgfx::db::IndexInfo;
using dosgfx::db::NtxIndex;
using Entry = std::pair<std::string, uint32_t>;

std::string key_of(int n, int size)
{
    std::string k = std::to_string(n);
    k.insert(0, 6 - k.size(), '0');
    k.resize(static_cast<size_t>(size), ' ');
    return k;
}

void expect_same(NtxIndex& x, const std::multiset<Entry>& want, bool descending)
{
    std::vector<Entry> got;
    for (bool ok = x.first(); ok; ok = x.next())
        got.emplace_back(std::string(x.key()), x.recno());
    std::vector<Entry> expected(want.begin(), want.end());
    if (descending)
        std::reverse(expected.begin(), expected.end());
    // Equal keys may come in any record order; compare keys in order and
    // the entries as sets.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i].first, expected[i].first) << "at " << i;
    std::multiset<Entry> as_set(got.begin(), got.end());
    ASSERT_EQ(as_set, want);
    std::vector<Entry> back;
    for (bool ok = x.last(); ok; ok = x.prev())
        back.emplace_back(std::string(x.key()), x.recno());
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back, got);
}

class NtxTree : public testing::TestWithParam<bool> {};

TEST_P(NtxTree, AgreesWithASortedSetThroughEveryChange)
{
    const bool descending = GetParam();
    test_support::TempFolder dir("ntx");
    dosgfx::Drive drive(dir.path());
    IndexInfo info;
    info.expression = "K";
    info.key_size = 200;  // (1022 / 210) - 1 = 3 keys a page
    info.descending = descending;
    std::multiset<Entry> want;
    std::mt19937 random(12345);
    {
        auto x = NtxIndex::create(drive, "T", info);
        uint32_t next_recno = 1;
        for (int round = 0; round < 6; ++round) {
            for (int i = 0; i < 400; ++i) {
                std::string k = key_of(static_cast<int>(random() % 300), info.key_size);
                x->insert(k, next_recno);
                want.emplace(k, next_recno++);
            }
            for (int i = 0; i < 250 && !want.empty(); ++i) {
                auto it = want.begin();
                std::advance(it, static_cast<long>(random() % want.size()));
                ASSERT_TRUE(x->remove(it->first, it->second));
                want.erase(it);
            }
            ASSERT_FALSE(x->remove(key_of(999, info.key_size), 1));
            expect_same(*x, want, descending);
            // SEEK of a partial key: the first entry at or after it in the
            // index's order.
            for (int probe = 0; probe < 300; probe += 7) {
                std::string prefix = key_of(probe, 6).substr(0, 6);
                bool found = x->seek(prefix);
                bool any = false;
                for (const Entry& e : want)
                    any = any || e.first.compare(0, 6, prefix) == 0;
                ASSERT_EQ(found, any) << prefix;
            }
        }
    }
    auto again = NtxIndex::open(drive, "T", false, true);
    expect_same(*again, want, descending);
    EXPECT_EQ(again->info().descending, descending);
    EXPECT_EQ(again->info().expression, "K");
}

// Pages emptied by removals are reused: rounds that take out and put back
// the same number of keys keep the file near the size the first rounds
// reached (without reuse it grows by the merged pages each round), and the
// tree still agrees with the set, before and after the file is opened
// again (the free list lives in the header).
TEST_P(NtxTree, ReusesEmptiedPagesInsteadOfGrowing)
{
    const bool descending = GetParam();
    test_support::TempFolder dir("ntx");
    dosgfx::Drive drive(dir.path());
    IndexInfo info;
    info.expression = "K";
    info.key_size = 200;
    info.descending = descending;
    std::multiset<Entry> want;
    std::mt19937 random(777);
    uint32_t next_recno = 1;
    auto file_size = [&] { return std::filesystem::file_size(dir / "T.NTX"); };
    auto churn = [&](NtxIndex& x, int rounds) {
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < 120 && !want.empty(); ++i) {
                auto it = want.begin();
                std::advance(it, static_cast<long>(random() % want.size()));
                ASSERT_TRUE(x.remove(it->first, it->second));
                want.erase(it);
            }
            for (int i = 0; i < 120; ++i) {
                std::string k = key_of(static_cast<int>(random() % 1000), info.key_size);
                x.insert(k, next_recno);
                want.emplace(k, next_recno++);
            }
        }
        x.flush();
    };
    uintmax_t settled = 0;
    {
        auto x = NtxIndex::create(drive, "T", info);
        for (int i = 0; i < 400; ++i) {
            std::string k = key_of(static_cast<int>(random() % 1000), info.key_size);
            x->insert(k, next_recno);
            want.emplace(k, next_recno++);
        }
        churn(*x, 10);
        settled = file_size();
        churn(*x, 60);
        expect_same(*x, want, descending);
    }
    EXPECT_LE(file_size(), settled + settled / 4) << "settled at " << settled;
    auto again = NtxIndex::open(drive, "T", false, false);
    expect_same(*again, want, descending);
    churn(*again, 20);
    expect_same(*again, want, descending);
    again.reset();
    EXPECT_LE(file_size(), settled + settled / 4) << "settled at " << settled;
}

INSTANTIATE_TEST_SUITE_P(Orders, NtxTree, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Descending" : "Ascending"; });

// The keys as the file holds them: numbers sort as numbers, negative ones
// included; dates as DTOS.
TEST(NtxKeys, NumbersAndDatesSortAsTheirValues)
{
    const double numbers[] = {-1000.5, -99.25, -10, -9.75, -0.5, 0, 0.25, 9, 10, 99.5, 12345.75};
    for (size_t i = 1; i < std::size(numbers); ++i)
        EXPECT_LT(NtxIndex::number_key(numbers[i - 1], 10, 2), NtxIndex::number_key(numbers[i], 10, 2)) << numbers[i];
    EXPECT_EQ(NtxIndex::number_key(42, 6, 0), "000042");
    EXPECT_EQ(NtxIndex::number_key(-42, 6, 0), ",,,,(*");  // '0' - d - 4 for each digit and the sign
    EXPECT_EQ(NtxIndex::number_key(-1.5, 6, 2), ",,+.',");  // " -1.50": the point stays
    EXPECT_EQ(NtxIndex::date_key(0), "        ");
    EXPECT_LT(NtxIndex::date_key(2451545), NtxIndex::date_key(2451546));
    EXPECT_EQ(NtxIndex::date_key(2451545), "20000101");
}

}  // namespace
