#include "db/area.h"

#include <algorithm>
#include <cstring>

#include "db/errors.h"
#include "host/ascii.h"
#include "host/host.h"

namespace dosgfx::db {

Area::Area(Database& db, int number, std::unique_ptr<Table> table, std::string alias)
    : db_(db), number_(number), table_(std::move(table)), alias_(std::move(alias)), record_(table_->record_size(), ' ')
{
    go_top();
}

Area::~Area()
{
    try {
        flush();
        unlock_all();
    } catch (...) {  // a failing disk at close: the rest still closes
    }
}

uint32_t Area::record_count()
{
    return table_->record_count() + (pending_new_ ? 1 : 0);
}

void Area::load(uint32_t recno)
{
    if (!table_->read(recno, record_.data())) {
        load_phantom();
        return;
    }
    recno_ = recno;
    eof_ = false;
    bof_ = false;
}

void Area::load_phantom()
{
    table_->blank(record_.data());
    recno_ = table_->known_count() + 1;
    eof_ = true;
    for (Order& o : orders_)
        (void)o;
}

bool Area::visible()
{
    if (eof_)
        return true;
    if (db_.deleted_hidden && deleted())
        return false;
    if (!filter_.is_nil()) {
        Value v = eval_here(filter_);
        return !v.is_logical() || v.as_logical();
    }
    return true;
}

Value Area::eval_here(const Value& block)
{
    if (!block.is_block())
        return block;
    int before = db_.selected();
    db_.select(number_);
    struct Back {
        Database& db;
        int n;
        ~Back() { db.select(n); }
    } back{db_, before};
    return block.as_block()->eval({});
}

bool Area::field_lookup(std::string_view alias, std::string_view name, Value& out)
{
    if (!alias.empty() && alias != "FIELD" && alias != "_FIELD") {
        int n = db_.find_alias(alias);
        if (n == 0)
            fail_no_alias(std::string(alias));
        if (n != number_)
            return db_.area(n)->field_lookup({}, name, out);
    }
    int f = table_->field_index(name);
    if (f < 0)
        return false;
    out = get(f);
    return true;
}

bool Area::width(std::string_view alias, std::string_view name, int& width, int& decimals)
{
    if (!alias.empty() && alias != "FIELD" && alias != "_FIELD") {
        int n = db_.find_alias(alias);
        if (n != number_)
            return n != 0 && db_.area(n)->width({}, name, width, decimals);
    }
    int f = table_->field_index(name);
    if (f < 0 || table_->fields()[static_cast<size_t>(f)].type != 'N')
        return false;
    width = table_->fields()[static_cast<size_t>(f)].length;
    decimals = table_->fields()[static_cast<size_t>(f)].decimals;
    return true;
}

Value Area::get(int field)
{
    const Field& f = table_->fields().at(static_cast<size_t>(field));
    return table_->get(record_.data(), f);
}

void Area::check_writable()
{
    if (table_->readonly())
        fail(gen::readonly, sub::readonly, "Write not allowed: " + table_->name() + " is open READONLY");
    if (table_->shared() && !table_->file_locked() && !locks_.count(recno_))
        fail(gen::unlocked, sub::unlocked, "Lock required: " + table_->name() + " record " + std::to_string(recno_));
}

void Area::key_prepare()
{
    if (dirty_)
        return;
    old_keys_.assign(orders_.size(), std::nullopt);
    for (size_t i = 0; i < orders_.size(); ++i)
        if (condition_holds(orders_[i]))
            old_keys_[i] = key_of(orders_[i]);
    dirty_ = true;
}

void Area::put(int field, const Value& value)
{
    if (eof_)
        return;
    check_writable();
    const Field& f = table_->fields().at(static_cast<size_t>(field));
    key_prepare();
    table_->put(record_.data(), f, value);
}

void Area::set_deleted(bool deleted)
{
    if (eof_)
        return;
    check_writable();
    key_prepare();
    record_[0] = deleted ? '*' : ' ';
}

void Area::flush()
{
    if (!dirty_)
        return;
    dirty_ = false;
    if (pending_new_) {
        pending_new_ = false;
        recno_ = table_->append(record_.data());
    } else {
        table_->write(recno_, record_.data());
    }
    update_keys();
}

void Area::update_keys()
{
    for (size_t i = 0; i < orders_.size(); ++i) {
        std::optional<std::string> now;
        if (condition_holds(orders_[i]))
            now = key_of(orders_[i]);
        std::optional<std::string> before = i < old_keys_.size() ? old_keys_[i] : std::nullopt;
        if (before == now)
            continue;
        if (before)
            orders_[i].ntx->remove(*before, recno_);
        if (now)
            orders_[i].ntx->insert(*now, recno_);
    }
}

void Area::commit()
{
    flush();
    for (Order& o : orders_)
        o.ntx->flush();
    table_->commit();
}

namespace {
bool truth_of(const Value& v);
}

bool Area::condition_holds(Order& o)
{
    if (o.condition.empty()) {
        if (o.condition_block.is_block())
            return truth_of(eval_here(o.condition_block));
        return true;
    }
    Value v = o.condition.eval(db_.host(), *this);
    return v.is_logical() && v.as_logical();
}

namespace {

bool truth_of(const Value& v)
{
    return v.is_logical() && v.as_logical();
}

std::string key_bytes(const Value& v, const IndexInfo& info)
{
    size_t size = static_cast<size_t>(info.key_size);
    std::string k;
    switch (v.type()) {
    case Value::Type::character:
        k = v.as_string();
        break;
    case Value::Type::numeric:
        return NtxIndex::number_key(v.as_double(), info.key_size, info.key_decimals);
    case Value::Type::date:
        k = NtxIndex::date_key(v.as_date());
        break;
    case Value::Type::logical:
        k = v.as_logical() ? "T" : "F";
        break;
    default:
        fail(gen::data_type, sub::key_type, "index key of no key type: " + info.expression);
    }
    k.resize(size, ' ');
    return k;
}

}  // namespace

std::string Area::key_of(Order& o)
{
    if (o.key.empty())
        return key_bytes(eval_here(o.key_block), o.ntx->info());
    Value v = o.key.eval(db_.host(), *this);
    return key_bytes(v, o.ntx->info());
}

void Area::go_to(uint32_t recno)
{
    flush();
    table_->record_count();
    load(recno);
    bof_ = eof_;
    found_ = false;
    for (Order& o : orders_)
        (void)o;
    if (order_ > 0)
        orders_[static_cast<size_t>(order_) - 1].ntx->forget();  // found again when needed
    apply_relations();
}

void Area::go_top()
{
    flush();
    table_->record_count();
    found_ = false;
    if (order_ > 0) {
        NtxIndex& x = *orders_[static_cast<size_t>(order_) - 1].ntx;
        if (x.first())
            load(x.recno());
        else
            load_phantom();
    } else {
        load(1);
    }
    skip_invisible(1);
    bof_ = eof_;
    apply_relations();
}

void Area::go_bottom()
{
    flush();
    table_->record_count();
    found_ = false;
    if (order_ > 0) {
        NtxIndex& x = *orders_[static_cast<size_t>(order_) - 1].ntx;
        if (x.last())
            load(x.recno());
        else
            load_phantom();
    } else {
        load(table_->known_count());
    }
    skip_invisible(-1);
    bof_ = eof_;
    apply_relations();
}

bool Area::position_order()
{
    NtxIndex& x = *orders_[static_cast<size_t>(order_) - 1].ntx;
    x.refresh();
    if (!x.at_end() && x.recno() == recno_)
        return true;
    Order& o = orders_[static_cast<size_t>(order_) - 1];
    std::string k = key_of(o);
    if (x.find(k, recno_))
        return true;
    x.seek(k);
    return false;
}

// One step in the current order, without looking at filters; false when it
// leaves the table at that end.
void Area::skip_invisible(int direction)
{
    while (!eof_ && !visible()) {
        if (order_ > 0) {
            NtxIndex& x = *orders_[static_cast<size_t>(order_) - 1].ntx;
            position_order();
            bool ok = direction > 0 ? x.next() : x.prev();
            if (ok) {
                load(x.recno());
            } else if (direction > 0) {
                load_phantom();
            } else {
                go_top();
                bof_ = true;
                return;
            }
        } else {
            uint32_t n = direction > 0 ? recno_ + 1 : recno_ - 1;
            if (n == 0) {
                go_top();
                bof_ = true;
                return;
            }
            load(n);
        }
    }
}

void Area::skip(int64_t count)
{
    flush();
    table_->record_count();
    found_ = false;
    if (count == 0) {
        if (!eof_)
            load(recno_);
        return;
    }
    int direction = count > 0 ? 1 : -1;
    bof_ = false;
    for (int64_t step = 0; step < (count > 0 ? count : -count); ++step) {
        if (direction > 0 && eof_)
            break;
        if (direction < 0 && eof_) {
            go_bottom();
            if (eof_) {
                bof_ = true;
                break;
            }
            continue;
        }
        bool moved = false;
        if (order_ > 0) {
            NtxIndex& x = *orders_[static_cast<size_t>(order_) - 1].ntx;
            position_order();
            moved = direction > 0 ? x.next() : x.prev();
            if (moved)
                load(x.recno());
        } else {
            uint32_t n = direction > 0 ? recno_ + 1 : recno_ - 1;
            moved = n >= 1 && n <= table_->known_count();
            if (moved)
                load(n);
        }
        if (!moved) {
            if (direction > 0) {
                load_phantom();
            } else {
                uint32_t keep = recno_;
                go_top();
                (void)keep;
                bof_ = true;
                apply_relations();
                return;
            }
            break;
        }
        skip_invisible(direction);
        if (bof_)
            break;
    }
    apply_relations();
}

bool Area::seek(const Value& key, bool softseek, bool last)
{
    flush();
    table_->record_count();
    if (order_ == 0)
        fail(gen::no_order, sub::no_order, "Workarea not indexed: " + alias_);
    Order& o = orders_[static_cast<size_t>(order_) - 1];
    NtxIndex& x = *o.ntx;
    std::string k;
    if (key.is_string()) {
        k = key.as_string();
        if (db_.exact() || k.size() > static_cast<size_t>(x.key_size()))
            k.resize(static_cast<size_t>(x.key_size()), ' ');
    } else {
        k = key_bytes(key, x.info());
    }
    (void)last;
    bool match = x.seek(k);
    bof_ = false;
    if (!x.at_end()) {
        load(x.recno());
    } else {
        load_phantom();
    }
    // Past invisible records (deleted, filtered) to the next one.
    if (!eof_ && !visible()) {
        skip_invisible(1);
        match = !eof_ && key_of(o).compare(0, k.size(), k) == 0;
    }
    found_ = match && !eof_;
    if (!found_ && !softseek)
        load_phantom();
    apply_relations();
    return found_;
}

bool Area::append(bool release_locks)
{
    flush();
    if (table_->readonly())
        fail(gen::readonly, sub::readonly, "Write not allowed: " + table_->name() + " is open READONLY");
    if (release_locks && table_->shared() && !table_->file_locked())
        unlock_all();
    std::vector<uint8_t> blank(table_->record_size(), ' ');
    if (!table_->shared()) {
        record_ = blank;
        recno_ = table_->record_count() + 1;
        eof_ = bof_ = found_ = false;
        pending_new_ = true;
        dirty_ = true;
        old_keys_.assign(orders_.size(), std::nullopt);
        apply_relations();
        return true;
    }
    // A failed append lock is the driver's error (which can be defaulted:
    // the default error handling turns NETERR() true and goes on).
    uint32_t n = table_->append(blank.data());
    if (table_->shared() && !table_->file_locked()) {
        table_->lock_record(n);
        locks_.insert(n);
    }
    record_ = blank;
    recno_ = n;
    eof_ = bof_ = false;
    found_ = false;
    for (Order& o : orders_)
        if (condition_holds(o))
            o.ntx->insert(key_of(o), n);
    apply_relations();
    return true;
}

void Area::pack()
{
    flush();
    if (table_->shared())
        fail_file(gen::shared, sub::exclusive, table_->name(), "Exclusive required: " + table_->name());
    uint32_t count = table_->record_count();
    uint32_t kept = 0;
    std::vector<uint8_t> buffer(table_->record_size());
    for (uint32_t r = 1; r <= count; ++r) {
        table_->read(r, buffer.data());
        if (buffer[0] == '*')
            continue;
        ++kept;
        if (kept != r)
            table_->write(kept, buffer.data());
    }
    table_->truncate(kept);
    reindex();
    go_top();
}

void Area::zap()
{
    flush();
    if (table_->shared())
        fail_file(gen::shared, sub::exclusive, table_->name(), "Exclusive required: " + table_->name());
    table_->truncate(0);
    for (Order& o : orders_)
        o.ntx->clear();
    go_top();
}

bool Area::record_locked(uint32_t recno) const
{
    return file_locked_ || locks_.count(recno) != 0;
}

bool Area::lock_record(uint32_t recno, bool release_others)
{
    flush();
    if (!table_->shared())
        return true;
    if (table_->file_locked())
        return true;
    if (locks_.count(recno)) {
        // Held already: RLOCK() still gives up the others.
        if (release_others) {
            std::vector<uint32_t> others;
            for (uint32_t r : locks_)
                if (r != recno)
                    others.push_back(r);
            for (uint32_t r : others)
                unlock_record(r);
        }
        return true;
    }
    if (release_others)
        unlock_all();
    if (!table_->lock_record(recno))
        return false;
    locks_.insert(recno);
    // What another wrote before the lock is what this one changes.
    if (recno == recno_ && !eof_)
        load(recno_);
    return true;
}

bool Area::lock_file()
{
    flush();
    if (!table_->shared())
        return true;
    unlock_all();
    file_locked_ = table_->lock_file();
    if (file_locked_ && !eof_)
        load(recno_);
    return file_locked_;
}

void Area::unlock_all()
{
    flush();
    if (!table_->shared())
        return;
    for (Order& o : orders_)
        o.ntx->flush();
    for (uint32_t r : locks_)
        table_->unlock_record(r);
    locks_.clear();
    if (file_locked_ || table_->file_locked())
        table_->unlock_file();
    file_locked_ = false;
}

void Area::unlock_record(uint32_t recno)
{
    flush();
    if (!table_->shared() || locks_.erase(recno) == 0)
        return;
    // What this one wrote to the indexes reaches the file before another
    // can lock the record and read them.
    for (Order& o : orders_)
        o.ntx->flush();
    table_->unlock_record(recno);
}

void Area::add_order(std::unique_ptr<NtxIndex> ntx)
{
    flush();
    Order o;
    o.key = KeyExpr::parse(ntx->info().expression);
    if (!ntx->info().condition.empty())
        o.condition = KeyExpr::parse(ntx->info().condition);
    o.ntx = std::move(ntx);
    // An index of another table: its key names fields this one has not, or
    // gives a key of another size.
    Value sample = o.key.eval(db_.host(), *this);
    if (sample.is_string() && sample.as_string().size() != static_cast<size_t>(o.ntx->key_size()))
        fail_file(gen::corruption, sub::corruption, o.ntx->name(), "Corruption detected: " + o.ntx->name() + " is not an index of " + table_->name());
    orders_.push_back(std::move(o));
    if (order_ == 0)
        order_ = 1;
}

void Area::clear_orders()
{
    flush();
    for (Order& o : orders_)
        o.ntx->flush();
    orders_.clear();
    order_ = 0;
}

void Area::set_order(int n)
{
    flush();
    if (n < 0 || n > static_cast<int>(orders_.size()))
        n = 0;
    order_ = n;
}

void Area::create_order(const std::string& file, const std::string& key_text, const Value& key_block, bool unique,
                        bool descending, const std::string& for_text, const Value& for_block)
{
    flush();
    // The key as the command wrote it goes into the file (REINDEX after a
    // new open and every later open read it again); while this index stays
    // open the program's own block computes it, as the command compiled it,
    // so a key or a condition may use the routine's LOCAL and STATIC
    // variables. Without a block the text must read as a key.
    KeyExpr key;
    KeyExpr condition;
    try {
        key = KeyExpr::parse(key_text);
    } catch (const DbError&) {
        if (!key_block.is_block())
            throw;
    }
    if (!for_text.empty()) {
        try {
            condition = KeyExpr::parse(for_text);
        } catch (const DbError&) {
            if (!for_block.is_block())
                throw;
        }
    }
    const std::string single_field = key.single_field();
    if (key_block.is_block())
        key = KeyExpr();
    if (for_block.is_block())
        condition = KeyExpr();
    auto eval_key = [&] {
        if (key.empty())
            return eval_here(key_block);
        return key.eval(db_.host(), *this);
    };
    // The key's type and width from its value on the current (or the blank)
    // record.
    if (eof_)
        load_phantom();
    Value sample = eval_key();
    IndexInfo info;
    info.expression = key_text;
    info.condition = for_text;
    info.unique = unique;
    info.descending = descending;
    switch (sample.type()) {
    case Value::Type::character:
        info.key_type = 'C';
        info.key_size = static_cast<int>(sample.as_string().size());
        break;
    case Value::Type::numeric: {
        info.key_type = 'N';
        int f = single_field.empty() ? -1 : table_->field_index(single_field);
        if (f >= 0 && table_->fields()[static_cast<size_t>(f)].type == 'N') {
            info.key_size = table_->fields()[static_cast<size_t>(f)].length;
            info.key_decimals = table_->fields()[static_cast<size_t>(f)].decimals;
        } else {
            info.key_decimals = sample.number_is_integer() ? 0 : sample.number_decimals();
            info.key_size = 10 + (info.key_decimals > 0 ? info.key_decimals + 1 : 0);
        }
        break;
    }
    case Value::Type::date:
        info.key_type = 'D';
        info.key_size = 8;
        break;
    case Value::Type::logical:
        info.key_type = 'L';
        info.key_size = 1;
        break;
    default:
        fail(gen::data_type, sub::key_type, "index key of no key type: " + key_text);
    }
    if (info.key_size < 1 || info.key_size > static_cast<int>(NtxIndex::max_key_size))
        fail(gen::data_width, sub::key_length, "index key of " + std::to_string(info.key_size) + " bytes: " + key_text);
    clear_orders();
    Order o;
    o.ntx = NtxIndex::create(db_.drive(), file, info);
    o.key = std::move(key);
    o.condition = std::move(condition);
    if (o.key.empty())
        o.key_block = key_block;
    if (o.condition.empty() && for_block.is_block())
        o.condition_block = for_block;
    orders_.push_back(std::move(o));
    order_ = 1;
    reindex();
    go_top();
}

void Area::reindex()
{
    flush();
    uint32_t keep = recno_;
    uint32_t count = table_->record_count();
    for (Order& o : orders_) {
        o.ntx->clear();
        std::vector<std::pair<std::string, uint32_t>> keys;
        keys.reserve(count);
        for (uint32_t r = 1; r <= count; ++r) {
            load(r);
            if (condition_holds(o))
                keys.emplace_back(key_of(o), r);
        }
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [k, r] : keys)
            o.ntx->insert(k, r);
        o.ntx->flush();
    }
    load(keep);
}

void Area::set_filter(Value block, std::string text)
{
    filter_ = std::move(block);
    filter_text_ = std::move(text);
}

void Area::apply_relations()
{
    for (Relation& r : relations_) {
        Area* child = db_.area(r.child);
        if (child == nullptr)
            continue;
        if (eof_) {
            child->flush();
            child->table().record_count();
            child->load_phantom();
            child->apply_relations();
            continue;
        }
        Value key = eval_here(r.block);
        if (child->order() > 0)
            child->seek(key, false);
        else
            child->go_to(key.is_number() ? static_cast<uint32_t>(std::max(0.0, key.as_double())) : 0);
    }
}

// The database ------------------------------------------------------------------

Database::Database(Host& host) : host_(host), areas_(max_areas + 1)
{
    locates.resize(max_areas + 1);
}

Database::~Database()
{
    close_all();
}

Drive& Database::drive()
{
    return host_.drive();
}

void Database::select(int n)
{
    if (n >= 1 && n <= max_areas)
        selected_ = n;
}

Area* Database::area(int n)
{
    if (n < 1 || n > max_areas)
        return nullptr;
    return areas_[static_cast<size_t>(n)].get();
}

int Database::find_alias(std::string_view alias) const
{
    std::string key;
    for (char c : alias)
        key += static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'J' && key != "M")
        return key[0] - 'A' + 1;
    for (int i = 1; i <= max_areas; ++i)
        if (areas_[static_cast<size_t>(i)] && areas_[static_cast<size_t>(i)]->alias() == key)
            return i;
    return 0;
}

int Database::first_free() const
{
    for (int i = 1; i <= max_areas; ++i)
        if (!areas_[static_cast<size_t>(i)])
            return i;
    return 0;
}

Area& Database::use(int number, const std::string& file, std::string alias, OpenMode mode)
{
    close(number);
    std::unique_ptr<Table> table = Table::open(drive(), file, mode);
    if (alias.empty()) {
        std::string stem = table->name();
        size_t slash = stem.find_last_of("\\/:");
        if (slash != std::string::npos)
            stem = stem.substr(slash + 1);
        size_t dot = stem.find('.');
        if (dot != std::string::npos)
            stem.resize(dot);
        alias = stem;
    }
    for (char& c : alias)
        c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    if (alias.size() > 10)
        alias.resize(10);
    for (int i = 1; i <= max_areas; ++i)
        if (areas_[static_cast<size_t>(i)] && areas_[static_cast<size_t>(i)]->alias() == alias)
            {
            ErrorFacts facts;
            facts.subsystem = "DBCMD";
            facts.operation = alias;
            throw DbError(gen::dup_alias, sub::dup_alias, "Alias already in use: " + alias, std::move(facts));
        }
    areas_[static_cast<size_t>(number)] = std::make_unique<Area>(*this, number, std::move(table), alias);
    return *areas_[static_cast<size_t>(number)];
}

void Database::close(int number)
{
    if (number < 1 || number > max_areas || !areas_[static_cast<size_t>(number)])
        return;
    // What the area still holds reaches its files first; a failure there is
    // the caller's error, and the area stays open.
    areas_[static_cast<size_t>(number)]->commit();
    std::unique_ptr<Area> gone = std::move(areas_[static_cast<size_t>(number)]);
    locates[static_cast<size_t>(number)] = Locate{};
    // Relations into the closed area end with it.
    for (auto& a : areas_)
        if (a) {
            auto& rel = a->relations();
            rel.erase(std::remove_if(rel.begin(), rel.end(), [&](const Relation& r) { return r.child == number; }), rel.end());
        }
    gone.reset();
}

void Database::close_all()
{
    for (int i = 1; i <= max_areas; ++i)
        close(i);
    selected_ = 1;
}

bool Database::exact()
{
    if (!host_.has_function("SET"))
        return false;
    Value v = host_.call("SET", {Value::integer(1)});
    return v.is_logical() && v.as_logical();
}

bool Database::unique()
{
    if (!host_.has_function("SET"))
        return false;
    Value v = host_.call("SET", {Value::integer(10)});
    return v.is_logical() && v.as_logical();
}

}  // namespace dosgfx::db
