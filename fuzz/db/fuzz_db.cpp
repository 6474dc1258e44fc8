// Fuzz target for the table files read from outside: a DBF table with its
// DBT memo file, and an NTX index (its header, its pages, its key
// expression). The input is cut in three at its first two 16-bit lengths.
// Every damaged file must end in DbError, never a crash, a read outside a
// buffer or a loop without end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/errors.h"
#include "db/key_expr.h"
#include "db/ntx.h"
#include "db/table.h"
#include "host/drive.h"

namespace {

const std::filesystem::path& folder()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("dosgfx-fuzz-db-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void write(const char* name, std::string_view bytes)
{
    std::ofstream(folder() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void tables(dosgfx::Drive& drive)
{
    using namespace dosgfx::db;
    try {
        auto t = Table::open(drive, "T.DBF", OpenMode{false, true});
        std::vector<uint8_t> record(t->record_size());
        uint32_t n = t->record_count();
        for (uint32_t r = 1; r <= n && r <= 64; ++r) {
            t->read(r, record.data());
            for (const Field& f : t->fields()) {
                try {
                    (void)t->get(record.data(), f);
                } catch (const DbError&) {
                }
            }
        }
    } catch (const DbError&) {
    }
}

void index(dosgfx::Drive& drive)
{
    using namespace dosgfx::db;
    try {
        auto x = NtxIndex::open(drive, "T.NTX", false, false);
        try {
            (void)KeyExpr::parse(x->info().expression);
        } catch (const DbError&) {
        }
        int steps = 0;
        for (bool ok = x->first(); ok && steps < 4096; ok = x->next())
            ++steps;
        for (bool ok = x->last(); ok && steps < 8192; ok = x->prev())
            ++steps;
        (void)x->seek("M");
        std::string key(static_cast<size_t>(x->key_size()), 'K');
        for (uint32_t r = 1; r <= 40; ++r)
            x->insert(key, r);
        for (uint32_t r = 1; r <= 40; r += 2)
            (void)x->remove(key, r);
        for (bool ok = x->first(); ok && steps < 16384; ok = x->next())
            ++steps;
    } catch (const DbError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.size() < 4)
        return 0;
    size_t a = static_cast<uint8_t>(in[0]) | (static_cast<size_t>(static_cast<uint8_t>(in[1])) << 8);
    size_t b = static_cast<uint8_t>(in[2]) | (static_cast<size_t>(static_cast<uint8_t>(in[3])) << 8);
    in.remove_prefix(4);
    a = std::min(a, in.size());
    std::string_view dbf = in.substr(0, a);
    in.remove_prefix(a);
    b = std::min(b, in.size());
    std::string_view dbt = in.substr(0, b);
    std::string_view ntx = in.substr(b);
    write("T.DBF", dbf);
    write("T.DBT", dbt);
    write("T.NTX", ntx);
    dosgfx::Drive drive(folder());
    tables(drive);
    index(drive);
    return 0;
}
