// The database layer's runtime errors, numbered as the table driver numbers
// them: a general code (the kind of fault, shared with the rest of the
// runtime) and a driver subcode, with the subsystem (DBFNTX for the driver,
// DBCMD for the commands' own checks, BASE for names). The error system
// builds the Error object from the detail.
#pragma once

#include <string>

#include "host/host.h"

namespace dosgfx::db {

// General codes (the runtime's error kinds).
namespace gen {
inline constexpr int arg = 1;
inline constexpr int bound = 2;
inline constexpr int no_alias = 15;
inline constexpr int dup_alias = 18;
inline constexpr int create = 20;
inline constexpr int open = 21;
inline constexpr int read = 23;
inline constexpr int write = 24;
inline constexpr int unsupported = 30;
inline constexpr int limit = 31;
inline constexpr int corruption = 32;
inline constexpr int data_type = 33;
inline constexpr int data_width = 34;
inline constexpr int no_table = 35;
inline constexpr int no_order = 36;
inline constexpr int shared = 37;
inline constexpr int unlocked = 38;
inline constexpr int readonly = 39;
inline constexpr int append_lock = 40;
}  // namespace gen

// Driver subcodes.
namespace sub {
inline constexpr int open = 1001;
inline constexpr int create = 1004;
inline constexpr int read = 1010;
inline constexpr int write = 1011;
inline constexpr int corruption = 1012;
inline constexpr int data_type = 1020;
inline constexpr int data_width = 1021;
inline constexpr int unlocked = 1022;
inline constexpr int exclusive = 1023;
inline constexpr int readonly = 1025;
inline constexpr int append_lock = 1024;
inline constexpr int key_type = 1026;
inline constexpr int key_length = 1027;
inline constexpr int no_order = 1201;
inline constexpr int argument = 1005;
inline constexpr int limit = 1031;
// The runtime's own (subsystem BASE) and the database commands' (DBCMD).
inline constexpr int no_alias = 1002;     // BASE
inline constexpr int no_variable = 1003;  // BASE
inline constexpr int dup_alias = 1011;    // DBCMD
inline constexpr int no_table = 2001;     // DBCMD
}  // namespace sub

// The words of a general code, as the Error object's description gives them.
inline const char* gen_description(int gen_code)
{
    switch (gen_code) {
    case gen::arg: return "Argument error";
    case gen::bound: return "Bound error";
    case 14: return "Variable does not exist";
    case gen::no_alias: return "Alias does not exist";
    case gen::dup_alias: return "Alias already in use";
    case gen::create: return "Create error";
    case gen::open: return "Open error";
    case gen::read: return "Read error";
    case gen::write: return "Write error";
    case gen::unsupported: return "Operation not supported";
    case gen::limit: return "Limit exceeded";
    case gen::corruption: return "Corruption detected";
    case gen::data_type: return "Data type error";
    case gen::data_width: return "Data width error";
    case gen::no_table: return "Workarea not in use";
    case gen::no_order: return "Workarea not indexed";
    case gen::shared: return "Exclusive required";
    case gen::unlocked: return "Lock required";
    case gen::readonly: return "Write not allowed";
    case gen::append_lock: return "Append lock failed";
    }
    return "";
}

// A fault of the tables. The text reads "DBFNTX/1012 Corruption detected:
// T.DBF: why"; the detail carries the numbers, the file and what failed. A
// data type or width error, a failed append lock and a SEEK without an order
// can be defaulted (the operation is then left undone), as the driver lets
// them be.
class DbError : public HostError {
public:
    DbError(int gen, int sub, const std::string& text, std::string filename = {}, std::string operation = {},
            std::string subsystem = "DBFNTX")
        : HostError(subsystem + "/" + std::to_string(sub) + " " + text,
                    detail_of(gen, sub, std::move(filename), std::move(operation), subsystem)),
          gen_code(gen), sub_code(sub)
    {
    }
    int gen_code;
    int sub_code;
    // The function a fault without an operation of its own happened in.
    void set_operation(const std::string& name)
    {
        if (ErrorDetail* d = mutable_detail(); d != nullptr && d->operation.empty())
            d->operation = name;
    }

private:
    static ErrorDetail detail_of(int gen, int sub, std::string filename, std::string operation, const std::string& subsystem)
    {
        ErrorDetail d;
        d.subsystem = subsystem;
        d.gen_code = gen;
        d.sub_code = sub;
        d.description = gen_description(gen);
        d.operation = std::move(operation);
        d.filename = std::move(filename);
        d.can_default = gen == gen::data_type || gen == gen::data_width || gen == gen::append_lock || gen == gen::no_order;
        d.can_retry = subsystem == "BASE" && (sub == sub::no_alias || sub == sub::no_variable);
        return d;
    }
};

[[noreturn]] inline void fail(int gen_code, int sub_code, const std::string& text)
{
    throw DbError(gen_code, sub_code, text);
}

// A fault that concerns a file (the Error object's filename).
[[noreturn]] inline void fail_file(int gen_code, int sub_code, const std::string& file, const std::string& text)
{
    throw DbError(gen_code, sub_code, text, file);
}

// "Workarea not in use" (DBCMD/2001); the function's name is filled in as
// the operation where the call is known.
[[noreturn]] inline void fail_no_table()
{
    throw DbError(gen::no_table, sub::no_table, "Workarea not in use", {}, {}, "DBCMD");
}

// A field (or variable) that is not there: BASE/1003, or BASE/1002 for an
// alias that names no area.
[[noreturn]] inline void fail_no_field(const std::string& name, const std::string& shown)
{
    throw DbError(14, sub::no_variable, "Variable does not exist: " + shown, {}, name, "BASE");
}
[[noreturn]] inline void fail_no_alias(const std::string& alias)
{
    throw DbError(gen::no_alias, sub::no_alias, "Alias does not exist: " + alias, {}, alias, "BASE");
}

}  // namespace dosgfx::db
