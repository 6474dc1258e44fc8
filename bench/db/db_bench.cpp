// The tables against SQLite doing the same work, side by side in one run:
// appending records to an indexed table, SEEK of a key and SKIP through the
// index on a table of a million records. (scripts/bench-db-python.py reads
// the same files with Python's dbf package, for a third view.)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "db/area.h"
#include "host/host.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t table_records = 1000000;

std::string key_of(uint32_t i)
{
    // Keys in an order unlike the records' (a multiplicative scramble).
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "K%08u", static_cast<unsigned>((i * 2654435761u) % 100000000u));
    return buffer;
}

std::filesystem::path bench_folder()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "dosgfx-db-bench";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct Tables {
    pc::Machine machine;
    std::unique_ptr<dosgfx::Host> host;
    std::unique_ptr<dosgfx::db::Database> db;
    Tables()
    {
        dosgfx::HostConfig config;
        config.drive_c = bench_folder();
        host = std::make_unique<dosgfx::Host>(machine, config);
        db = std::make_unique<dosgfx::db::Database>(*host);
    }
    dosgfx::db::Area& open(const std::string& name, bool fresh)
    {
        using namespace dosgfx::db;
        if (fresh)
            Table::create(db->drive(), name, {{"KEY", 'C', 9, 0, 0}, {"N", 'N', 10, 0, 0}});
        Area& a = db->use(1, name, "", OpenMode{});
        if (fresh)
            a.create_order(name + "K", "KEY", {}, false, false, "", {});
        else
            a.add_order(NtxIndex::open(db->drive(), name + "K", false, false));
        return a;
    }
};

void fill(dosgfx::db::Area& a, uint32_t from, uint32_t count)
{
    for (uint32_t i = from; i < from + count; ++i) {
        a.append();
        a.put(0, dosgfx::Value::string(key_of(i)));
        a.put(1, dosgfx::Value::integer(i));
    }
    a.flush();
}

// The million-record table with its index, made once.
Tables& big()
{
    static Tables* t = [] {
        auto* tables = new Tables;
        dosgfx::db::Area& a = tables->open("BIG", true);
        fill(a, 0, table_records);
        a.commit();
        return tables;
    }();
    return *t;
}

sqlite3* big_sqlite()
{
    static sqlite3* db = [] {
        sqlite3* s = nullptr;
        auto path = (bench_folder() / "big.sqlite").string();
        std::filesystem::remove(path);
        sqlite3_open(path.c_str(), &s);
        sqlite3_exec(s, "CREATE TABLE t(key TEXT, n INTEGER); CREATE INDEX tk ON t(key); BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s, "INSERT INTO t VALUES(?, ?)", -1, &st, nullptr);
        for (uint32_t i = 0; i < table_records; ++i) {
            std::string k = key_of(i);
            sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, static_cast<int>(i));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(s, "COMMIT;", nullptr, nullptr, nullptr);
        return s;
    }();
    return db;
}

void BM_Append_Tables(benchmark::State& state)
{
    Tables t;
    dosgfx::db::Area& a = t.open("APP", true);
    uint32_t i = 0;
    for (auto _ : state) {
        a.append();
        a.put(0, dosgfx::Value::string(key_of(i)));
        a.put(1, dosgfx::Value::integer(i));
        a.flush();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Append_Sqlite(benchmark::State& state)
{
    sqlite3* s = nullptr;
    auto path = (bench_folder() / "app.sqlite").string();
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &s);
    sqlite3_exec(s, "CREATE TABLE t(key TEXT, n INTEGER); CREATE INDEX tk ON t(key); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO t VALUES(?, ?)", -1, &st, nullptr);
    uint32_t i = 0;
    for (auto _ : state) {
        std::string k = key_of(i++);
        sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, static_cast<int>(i));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(s, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    state.SetItemsProcessed(state.iterations());
}

void BM_Seek_Tables(benchmark::State& state)
{
    dosgfx::db::Area& a = *big().db->area(1);
    uint32_t i = 0;
    for (auto _ : state) {
        bool found = a.seek(dosgfx::Value::string(key_of((i++ * 7919u) % table_records)), false);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(a.get(1));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Seek_Sqlite(benchmark::State& state)
{
    sqlite3* s = big_sqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT key, n FROM t WHERE key >= ? ORDER BY key LIMIT 1", -1, &st, nullptr);
    uint32_t i = 0;
    for (auto _ : state) {
        std::string k = key_of((i++ * 7919u) % table_records);
        sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations());
}

// SKIP: one record on through the index, reading a field, wrapping at the end.
void BM_Skip_Tables(benchmark::State& state)
{
    dosgfx::db::Area& a = *big().db->area(1);
    a.go_top();
    for (auto _ : state) {
        a.skip(1);
        if (a.eof())
            a.go_top();
        benchmark::DoNotOptimize(a.get(1));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Skip_Sqlite(benchmark::State& state)
{
    sqlite3* s = big_sqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT key, n FROM t ORDER BY key", -1, &st, nullptr);
    for (auto _ : state) {
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            sqlite3_step(st);
        }
        benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Append_Tables)->Iterations(200000);
BENCHMARK(BM_Append_Sqlite)->Iterations(200000);
BENCHMARK(BM_Seek_Tables);
BENCHMARK(BM_Seek_Sqlite);
BENCHMARK(BM_Skip_Tables);
BENCHMARK(BM_Skip_Sqlite);

}  // namespace

BENCHMARK_MAIN();
