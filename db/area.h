// A work area: a table in use with its alias, its current record (a buffer
// that changes reach the file through when the record is left or
// committed), its index orders, filter and relations, and its locks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/key_expr.h"
#include "db/ntx.h"
#include "db/table.h"

namespace dosgfx {
class Host;
}

namespace dosgfx::db {

class Database;

struct Order {
    std::unique_ptr<NtxIndex> ntx;
    KeyExpr key;
    KeyExpr condition;  // FOR; empty: every record
    // The program's own blocks, for a key or condition beyond what KeyExpr
    // reads (a LOCAL in it): used when the text was not read.
    Value key_block;
    Value condition_block;
};

struct Relation {
    int child = 0;     // area number
    Value block;       // the key, run in the parent
    std::string text;
};

class Area : public KeyExpr::Fields {
public:
    Area(Database& db, int number, std::unique_ptr<Table> table, std::string alias);
    ~Area() override;

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    Table& table() { return *table_; }

    // Position.
    uint32_t recno() const { return recno_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    void set_found(bool f) { found_ = f; }
    bool deleted() const { return record_[0] == '*'; }
    uint32_t record_count();

    void go_to(uint32_t recno);
    void go_top();
    void go_bottom();
    void skip(int64_t count);
    // SEEK in the current order; raises DbError when there is none.
    bool seek(const Value& key, bool softseek, bool last = false);

    // Fields of the current record.
    Value get(int field);
    void put(int field, const Value& value);
    bool field_lookup(std::string_view alias, std::string_view name, Value& out);
    bool field(std::string_view alias, std::string_view name, Value& out) override { return field_lookup(alias, name, out); }
    bool width(std::string_view alias, std::string_view name, int& width, int& decimals) override;

    // Records.
    bool append(bool release_locks = true);  // false: the append lock failed (NETERR)
    void set_deleted(bool deleted);
    void pack();
    void zap();
    void flush();
    void commit();

    // Locks.
    bool lock_record(uint32_t recno, bool release_others);
    bool lock_file();
    void unlock_all();
    // Releases one record's lock (none held: nothing happens).
    void unlock_record(uint32_t recno);
    bool record_locked(uint32_t recno) const;
    const std::set<uint32_t>& record_locks() const { return locks_; }

    // Orders.
    void add_order(std::unique_ptr<NtxIndex> ntx);
    void create_order(const std::string& file, const std::string& key_text, const Value& key_block, bool unique,
                      bool descending, const std::string& for_text, const Value& for_block);
    void clear_orders();
    void reindex();
    int order() const { return order_; }
    void set_order(int n);
    std::vector<Order>& orders() { return orders_; }

    // Filter and relations.
    void set_filter(Value block, std::string text);
    const std::string& filter_text() const { return filter_text_; }
    std::vector<Relation>& relations() { return relations_; }
    void apply_relations();

    // Runs a block with this area selected.
    Value eval_here(const Value& block);
    std::string key_of(Order& o);
    bool visible();

private:
    void load(uint32_t recno);
    void load_phantom();
    bool condition_holds(Order& o);
    void key_prepare();
    void update_keys();
    void skip_natural(int64_t count);
    void skip_ordered(int64_t count);
    bool position_order();
    void skip_invisible(int direction);
    void check_writable();

    Database& db_;
    int number_;
    std::unique_ptr<Table> table_;
    std::string alias_;
    std::vector<uint8_t> record_;
    uint32_t recno_ = 0;
    bool eof_ = true, bof_ = true, found_ = false;
    bool dirty_ = false;
    // An exclusive table's new record, written (record, then count) when it
    // is left: one write of it instead of a blank one and the filled one.
    bool pending_new_ = false;
    std::vector<std::optional<std::string>> old_keys_;  // per order; nullopt: not in the index
    std::vector<Order> orders_;
    int order_ = 0;
    Value filter_;
    std::string filter_text_;
    std::vector<Relation> relations_;
    std::set<uint32_t> locks_;
    bool file_locked_ = false;
};

// The work areas of a host and the settings they share.
class Database {
public:
    explicit Database(Host& host);
    ~Database();

    Host& host() { return host_; }
    Drive& drive();

    static constexpr int max_areas = 250;
    int selected() const { return selected_; }
    void select(int n);
    // The area selected, or null when none is in use there.
    Area* current() { return area(selected_); }
    Area* area(int n);
    // An area by alias (case-insensitive) or number text; 0 when none.
    int find_alias(std::string_view alias) const;
    int first_free() const;

    Area& use(int number, const std::string& file, std::string alias, OpenMode mode);
    void close(int number);
    void close_all();

    bool deleted_hidden = false;  // SET DELETED
    bool softseek = false;        // SET SOFTSEEK
    bool exclusive = true;        // SET EXCLUSIVE
    bool net_error = false;       // NETERR()
    bool exact();                 // SET EXACT (the host's)
    bool unique();                // SET UNIQUE (the host's)

    // A LOCATE's condition, kept for CONTINUE, per area.
    struct Locate {
        Value for_block;
        Value while_block;
    };
    std::vector<Locate> locates;

private:
    Host& host_;
    int selected_ = 1;
    std::vector<std::unique_ptr<Area>> areas_;  // index = number
};

}  // namespace dosgfx::db
