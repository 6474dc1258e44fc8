// The database layer's runtime errors, numbered as the table driver numbers
// them: a general code (the kind of fault, shared with the rest of the
// runtime) and a driver subcode. The text reads "DBFNTX/1012 Corruption
// detected: CUST.DBF"; an error handler finds the numbers on the object.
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
inline constexpr int no_table = 1035;
inline constexpr int no_order = 1036;
inline constexpr int no_alias = 1002;
inline constexpr int dup_alias = 1003;
inline constexpr int argument = 1005;
inline constexpr int limit = 1031;
}  // namespace sub

// The facts an error handler sees: the driver's name as the subsystem, the
// description before the first ": " of the text, the rest as the
// operation (unless the file is named by itself).
inline ErrorFacts db_facts(int gen, int sub, const std::string& text, ErrorFacts facts)
{
    facts.gen_code = gen;
    facts.sub_code = sub;
    facts.subsystem = "DBFNTX";
    const size_t colon = text.find(": ");
    facts.description = text.substr(0, colon);
    if (facts.filename.empty() && colon != std::string::npos)
        facts.operation = text.substr(colon + 2);
    return facts;
}

class DbError : public HostError {
public:
    DbError(int gen, int sub, const std::string& text, ErrorFacts facts = {})
        : HostError("DBFNTX/" + std::to_string(sub) + " " + text, db_facts(gen, sub, text, std::move(facts))),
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
