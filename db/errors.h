// The database layer's runtime errors, numbered as the table driver numbers
// them: a general code (the kind of fault, shared with the rest of the
// runtime) and a driver subcode, with the subsystem (DBFNTX for the driver,
// DBCMD for the commands' own checks, BASE for names). The error system
// builds the Error object from the facts.
#pragma once

#include <string>

#include "host/host.h"

namespace dosgfx::db {

// General codes (the runtime's error kinds).
namespace gen {
inline constexpr int arg = 1;
inline constexpr int bound = 2;
inline constexpr int no_variable = 14;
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
    case gen::no_variable: return "Variable does not exist";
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

// The facts an error handler sees: the subsystem (the driver's name unless
// the facts name another), the general code's words as the description
// (else the text before its first ": "), the operation and file the facts
// give. A data type or width error, a failed append lock and a SEEK without
// an order can be defaulted (the operation is then left undone), as the
// driver lets them be; a missing field or alias can be tried again.
inline ErrorFacts db_facts(int gen, int sub, const std::string& text, ErrorFacts facts)
{
    facts.gen_code = gen;
    facts.sub_code = sub;
    if (facts.subsystem.empty())
        facts.subsystem = "DBFNTX";
    facts.description = gen_description(gen);
    if (facts.description.empty())
        facts.description = text.substr(0, text.find(": "));
    if (gen == gen::data_type || gen == gen::data_width || gen == gen::append_lock || gen == gen::no_order)
        facts.can_default = true;
    if (facts.subsystem == "BASE" && (gen == gen::no_alias || gen == gen::no_variable))
        facts.can_retry = true;
    return facts;
}

// A fault of the tables. The text reads "DBFNTX/1012 Corruption detected:
// T.DBF: why"; the facts carry the numbers, the file and what failed.
class DbError : public HostError {
public:
    DbError(int gen, int sub, const std::string& text, ErrorFacts facts = {})
        : HostError((facts.subsystem.empty() ? std::string("DBFNTX") : facts.subsystem) + "/" + std::to_string(sub) + " " + text,
                    db_facts(gen, sub, text, facts)),
          gen_code(gen), sub_code(sub)
    {
    }
    int gen_code;
    int sub_code;
};

[[noreturn]] inline void fail(int gen_code, int sub_code, const std::string& text)
{
    throw DbError(gen_code, sub_code, text);
}

// A fault that concerns a file (the Error object's filename).
[[noreturn]] inline void fail_file(int gen_code, int sub_code, const std::string& file, const std::string& text)
{
    ErrorFacts facts;
    facts.filename = file;
    throw DbError(gen_code, sub_code, text, std::move(facts));
}

// A fault of a field's value (the Error object's operation is the field).
[[noreturn]] inline void fail_field(int gen_code, int sub_code, const std::string& field, const std::string& text)
{
    ErrorFacts facts;
    facts.operation = field;
    throw DbError(gen_code, sub_code, text, std::move(facts));
}

// "Workarea not in use" (DBCMD/2001), raised by the functions that need a
// table: `function` is the operation.
[[noreturn]] inline void fail_no_table(const std::string& function = {})
{
    ErrorFacts facts;
    facts.subsystem = "DBCMD";
    facts.operation = function;
    throw DbError(gen::no_table, sub::no_table, "Workarea not in use", std::move(facts));
}

// A field (or variable) that is not there: BASE/1003, or BASE/1002 for an
// alias that names no area.
[[noreturn]] inline void fail_no_field(const std::string& name, const std::string& shown)
{
    ErrorFacts facts;
    facts.subsystem = "BASE";
    facts.operation = name;
    throw DbError(gen::no_variable, sub::no_variable, "Variable does not exist: " + shown, std::move(facts));
}
[[noreturn]] inline void fail_no_alias(const std::string& alias)
{
    ErrorFacts facts;
    facts.subsystem = "BASE";
    facts.operation = alias;
    throw DbError(gen::no_alias, sub::no_alias, "Alias does not exist: " + alias, std::move(facts));
}

// DOS error codes an open failure carries.
inline constexpr int dos_file_not_found = 2;
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_sharing_violation = 32;

// A file of a table that does not open: the error handler may have it
// tried again (the other program may let it go) or go on without it.
[[noreturn]] inline void open_failure(const std::string& file, int os_code, const std::string& text)
{
    ErrorFacts facts;
    facts.filename = file;
    facts.os_code = os_code;
    facts.can_default = true;
    facts.can_retry = true;
    throw DbError(gen::open, sub::open, text, std::move(facts));
}

}  // namespace dosgfx::db
