// The Get class.
//
// While a Get has the focus it edits a buffer: its variable's value as its
// picture shows it (TRANSFORM), without @B, and with @Z only when it has
// no focus. The template's characters say which places take a key (a
// string's 9 # A N X ! L Y, a number's 9 # $ *, a date's 9, a logical's
// L Y #) and what each takes; the others (a point, a comma, @R's literals)
// are passed over. A picture without a template edits every place; a
// number without one gets the template of its own width and decimals, a
// date the one of SET DATE.
//
// A number is typed from its first place: the first key clears the field,
// '.' (',' with @E) puts what was typed before the point against the point
// and goes to the decimals, '-' anywhere makes the number negative. When
// the Get is left the buffer is read back (untransform): the digits of a
// number with the template's decimals, a string without @R's literals (and
// the rest of the old value after a shorter template), a date by SET DATE,
// a logical true for T or Y.
//
// @S<n> shows n columns of a wider buffer, scrolled to keep the cursor in
// view; @K clears a string at the first key typed when no cursor key came
// before; @A takes letters only, @! makes capitals.
#include "rtl/get_object.h"

#include <algorithm>
#include <cstdlib>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The rest of a string from a 1-based place.
std::string from(const std::string& s, int at)
{
    return at >= 1 && at <= static_cast<int>(s.size()) ? s.substr(static_cast<size_t>(at - 1)) : std::string();
}

std::string replace_all(std::string s, char a, char b)
{
    std::replace(s.begin(), s.end(), a, b);
    return s;
}

std::string remove_all(std::string s, char a)
{
    s.erase(std::remove(s.begin(), s.end(), a), s.end());
    return s;
}

// The template of a date: the date format with its letters as 9.
std::string date_mask(const std::string& format)
{
    std::string mask = format;
    for (char& c : mask)
        if (std::string_view("yYmMdD").find(c) != std::string_view::npos)
            c = '9';
    return mask;
}

}  // namespace

Value GetObject::call(std::string_view function, std::vector<Value> args) const
{
    return context_->host.host.call(function, std::move(args));
}

// Variables ------------------------------------------------------------------

Value GetObject::var_get() const
{
    if (!block.is_block())
        return value_;
    Value v = block.as_block()->eval({});
    if (subscript.is_array() && !subscript.as_array().empty()) {
        for (const Value& index : subscript.as_array()) {
            if (!index.is_number() || !v.is_array())
                break;
            const auto i = static_cast<size_t>(to_int(index.as_double()));
            if (i < 1 || i > v.as_array().size())
                return Value();
            Value element = v.as_array()[i - 1];
            v = element;
        }
    }
    return v;
}

Value GetObject::var_put(const Value& v) const
{
    const bool storable = v.is_string() || v.is_number() || v.is_date() || v.is_logical() || v.is_nil();
    if (!block.is_block() || !storable)
        return Value();
    if (!subscript.is_array() || subscript.as_array().empty()) {
        block.as_block()->eval({v});
        return v;
    }
    Value container = block.as_block()->eval({});
    const Array& subs = subscript.as_array();
    for (size_t k = 0; k < subs.size(); ++k) {
        if (!subs[k].is_number() || !container.is_array())
            return v;
        const auto i = static_cast<size_t>(to_int(subs[k].as_double()));
        Array& elements = container.as_array();
        if (i < 1 || i > elements.size())
            return v;  // out of the array: nothing is stored
        if (k + 1 == subs.size()) {
            elements[i - 1] = v;
        } else {
            Value next = elements[i - 1];
            container = next;
        }
    }
    return v;
}

char GetObject::type() const
{
    const Value v = has_focus_ ? value_ : var_get();
    switch (v.type()) {
    case Value::Type::numeric: return 'N';
    case Value::Type::date: return 'D';
    case Value::Type::logical: return 'L';
    case Value::Type::character: return 'C';
    default: return 'U';
    }
}

// The picture ----------------------------------------------------------------

void GetObject::set_picture(const Value& picture)
{
    picture_ = picture;
    parse_picture();
}

void GetObject::parse_picture()
{
    Parsed p;
    const std::string text = picture_.is_string() ? picture_.as_string() : std::string();
    if (text.starts_with("@")) {
        const size_t space = text.find(' ');
        p.functions = ascii_upper(text.substr(0, space));
        p.mask = space == std::string::npos ? std::string() : text.substr(space + 1);
        if (p.functions.find('D') != std::string::npos)
            p.mask = date_mask(context_->state.text(set_number::dateformat));
        if (const size_t s = p.functions.find('S'); s != std::string::npos) {
            size_t end = s + 1;
            while (end < p.functions.size() && is_digit(p.functions[end]))
                ++end;
            const int width = end > s + 1 ? std::atoi(p.functions.substr(s + 1, end - s - 1).c_str()) : 0;
            if (width > 0)
                p.display_width = width;
            p.functions.erase(s, end - s);
        }
        if (p.functions.find('Z') != std::string::npos) {
            p.blank_zero = true;
            p.functions = remove_all(p.functions, 'Z');
        }
        if (p.functions == "@")
            p.functions.clear();
        else if (p.functions.find('R') != std::string::npos && p.functions.find('E') != std::string::npos)
            p.functions = remove_all(p.functions, 'R');
    } else {
        p.mask = text;
    }
    // The template a value's kind gives when the picture has none.
    const Value v = has_focus_ ? value_ : var_get();
    if (v.is_date()) {
        p.mask = date_mask(context_->state.text(set_number::dateformat));
    } else if (p.mask.empty() && v.is_number()) {
        const std::string digits = call("STR", {v}).as_string();
        const size_t point = digits.find('.');
        if (point == std::string::npos)
            p.mask = std::string(digits.size(), '9');
        else
            p.mask = std::string(point, '9') + "." + std::string(digits.size() - point - 1, '9');
    } else if (p.mask.empty() && v.is_string() && p.functions == "@9") {
        p.mask = std::string(v.as_string().size(), '9');
        p.functions.clear();
    }
    for (char c : p.mask)
        if (std::string_view("!ANX9#").find(ascii_upper(c)) == std::string_view::npos)
            p.complex = true;
    parsed_ = std::move(p);
}

bool GetObject::editable(int at) const
{
    const std::string& mask = parsed_.mask;
    if (mask.empty())
        return at >= 1 && at <= max_len_;
    if (at < 1)
        return false;
    if (at > static_cast<int>(mask.size()))
        return type_ != 'N' && at <= max_len_;  // a string longer than its template
    const char c = mask[static_cast<size_t>(at - 1)];
    switch (type_) {
    case 'C': return std::string_view("!ANX9#LY").find(ascii_upper(c)) != std::string_view::npos;
    case 'N': return std::string_view("9#$*").find(c) != std::string_view::npos;
    case 'D': return c == '9';
    case 'L': return std::string_view("LY#").find(ascii_upper(c)) != std::string_view::npos;
    default: return false;
    }
}

int GetObject::first_editable() const
{
    for (int i = 1; i <= max_len_; ++i)
        if (editable(i))
            return i;
    return 0;
}

int GetObject::last_editable() const
{
    for (int i = max_len_; i >= 1; --i)
        if (editable(i))
            return i;
    return 0;
}

// The buffer of a value: TRANSFORM with the picture, then what editing
// needs (places for @( @) @C @X's signs, the template's point and commas,
// no $ or * fill once typing began).
std::string GetObject::put_mask(const Value& given, bool edit)
{
    const Value v = given.is_string() || given.is_number() || given.is_date() || given.is_logical() ? given
                                                                                                    : Value::string("");
    std::string functions = parsed_.functions;
    if (has_focus_) {
        functions = remove_all(functions, 'B');
        if (functions == "@")
            functions.clear();
    }
    std::string mask = parsed_.mask;
    if (edit && edited_) {
        mask = replace_all(mask, '*', '9');
        mask = replace_all(mask, '$', '9');
    }
    const bool zero = parsed_.blank_zero && !has_focus_;
    std::string picture;
    if (functions.empty())
        picture = zero ? "@Z " : "";
    else
        picture = functions + (zero ? "Z" : "") + " ";
    picture += mask;
    const Value shown = call("TRANSFORM", {v, Value::string(picture)});
    std::string text = shown.is_string() ? shown.as_string() : std::string();
    if (type_ == 'N') {
        const bool negative = v.as_double() < 0;
        const bool credit = functions.find('C') != std::string::npos, debit = functions.find('X') != std::string::npos;
        if ((functions.find('(') != std::string::npos || functions.find(')') != std::string::npos) && !negative)
            text += ' ';
        if (((credit && negative) || (debit && !negative)) && !(credit && debit))
            text += "   ";
        minus_printed_ = negative;
    }
    max_len_ = static_cast<int>(text.size());
    max_edit_ = max_len_;
    if (edit && type_ == 'N' && !mask.empty()) {
        const bool european = functions.find('E') != std::string::npos;
        for (size_t i = 0; i < text.size() && i < mask.size(); ++i) {
            if ((mask[i] == ',' || mask[i] == '.') && (text[i] == ',' || text[i] == '.'))
                text[i] = european ? (mask[i] == ',' ? '.' : ',') : mask[i];
        }
        if (edited_ && v.as_double() == 0)
            text = replace_all(text, '0', ' ');
    }
    if (type_ == 'N') {
        if (parsed_.functions.find('(') != std::string::npos || parsed_.functions.find(')') != std::string::npos)
            --max_edit_;
        if (parsed_.functions.find('C') != std::string::npos || parsed_.functions.find('X') != std::string::npos)
            max_edit_ -= 3;
    }
    if (type_ == 'D' && has_focus_ && !buffer_.empty() && bad_date())
        text = buffer_;  // a date that cannot be read stays as it was typed
    max_len_ = static_cast<int>(text.size());
    return text;
}

Value GetObject::untransform() const
{
    if (!has_focus_)
        return Value();
    std::string b = buffer_;
    switch (type_) {
    case 'C': {
        if (!has_function('R'))
            return Value::string(b);
        std::string kept;
        for (size_t i = 0; i < parsed_.mask.size() && i < b.size(); ++i)
            if (std::string_view("ANX9#!LY").find(ascii_upper(parsed_.mask[i])) != std::string_view::npos)
                kept += b[i];
        return Value::string(kept);
    }
    case 'N': {
        const int first = first_editable(), last = last_editable();
        if (first == 0)
            return value_;
        bool negative = has_function('X') && b.size() >= 2 && b.ends_with("DB");
        if (!negative) {
            for (int i = 1; i <= max_len_; ++i) {
                const char c = at(i);
                if (editable(i) && is_digit(c))
                    break;
                const char m = i <= static_cast<int>(parsed_.mask.size()) ? parsed_.mask[static_cast<size_t>(i - 1)] : '\0';
                if ((c == '-' || c == '(') && c != m) {
                    negative = true;
                    break;
                }
            }
        }
        // Only the editable stretch counts; a point before it (".99")
        // comes back.
        std::string s = std::string(static_cast<size_t>(first - 1), ' ') + b.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
        if (dec_pos_ >= 1 && dec_pos_ <= first - 1)
            s[static_cast<size_t>(dec_pos_ - 1)] = '.';
        constexpr char dropped = '\x01';
        for (int i = first; i <= last; ++i) {
            char& c = s[static_cast<size_t>(i - 1)];
            if (has_function('E'))
                c = c == '.' ? ' ' : c == ',' ? '.' : c;
            else if (c == ',')
                c = ' ';
        }
        bool decimals = false;
        for (int i = first; i <= last; ++i) {
            char& c = s[static_cast<size_t>(i - 1)];
            if (editable(i)) {
                if (decimals && c == ' ')
                    c = '0';
            } else if (c == '.') {
                decimals = true;
            } else {
                c = dropped;
            }
        }
        s = remove_all(s, dropped);
        for (char& c : s)
            if (std::string_view("$*-()").find(c) != std::string_view::npos)
                c = ' ';
        const size_t width = s.size();
        s = remove_all(s, ' ');
        s = std::string(width - std::min(width, s.size()), ' ') + s;
        if (negative) {
            size_t d = 0;
            while (d < s.size() && !is_digit(s[d]) && s[d] != '.')
                ++d;
            if (d > 0)
                s[d - 1] = '-';
            else
                s = "-" + s;
        }
        return call("VAL", {Value::string(s)});
    }
    case 'L': {
        const std::string u = ascii_upper(b);
        return Value::logical(u.find('T') != std::string::npos || u.find('Y') != std::string::npos);
    }
    case 'D':
        if (has_function('E') && b.size() >= 6)
            b = b.substr(3, 3) + b.substr(0, 3) + b.substr(6);
        return call("CTOD", {Value::string(b)});
    default:
        return value_;
    }
}

// A date the buffer cannot be read as: empty when read back, yet not the
// empty date's picture.
bool GetObject::bad_date() const
{
    if (!has_focus_ || type_ != 'D')
        return false;
    const Value d = untransform();
    if (d.as_date() != 0)
        return false;
    const Value empty_shown = call("TRANSFORM", {d, picture_.is_string() ? picture_ : Value::string("")});
    return !(empty_shown.is_string() && empty_shown.as_string() == buffer_);
}

// Focus ----------------------------------------------------------------------

void GetObject::set_focus()
{
    if (has_focus_)
        return;
    value_ = var_get();
    has_focus_ = true;
    rejected_ = false;
    original_ = value_;
    type_ = type();
    parse_picture();
    buffer_ = put_mask(value_, false);
    changed_ = false;
    clear_ = has_function('K') || type_ == 'N';
    edited_ = false;
    pos_ = 0;
    set_pos(1);
    minus_printed_ = type_ == 'N' && value_.as_double() < 0;
    minus_ = false;
    if (type_ == 'N') {
        const size_t point = buffer_.find(has_function('E') ? ',' : '.');
        dec_pos_ = point == std::string::npos ? static_cast<int>(buffer_.size()) + 1 : static_cast<int>(point) + 1;
        minus_kept_ = value_.as_double() < 0;
    } else {
        dec_pos_ = 0;
    }
    type_out_ = std::string_view("CNDL").find(type_) == std::string_view::npos || pos_ == 0;
    display();
}

void GetObject::kill_focus()
{
    const bool had = has_focus_;
    has_focus_ = false;
    pos_ = 0;
    clear_ = false;
    minus_ = false;
    changed_ = false;
    dec_pos_ = 0;
    type_out_ = false;
    if (had)
        display();
    value_ = Value();
    original_ = Value();
    buffer_.clear();
}

void GetObject::reset()
{
    if (!has_focus_)
        return;
    value_ = var_get();
    type_ = type();
    buffer_.clear();  // a date typed wrong is not kept: the variable's value is shown again
    buffer_ = put_mask(value_, false);
    pos_ = 0;
    set_pos(first_editable() == 0 ? 1 : first_editable());
    clear_ = has_function('K') || type_ == 'N';
    edited_ = false;
    minus_ = false;
    rejected_ = false;
    type_out_ = std::string_view("CNDL").find(type_) == std::string_view::npos || pos_ == 0;
    display();
}

void GetObject::undo()
{
    if (!has_focus_)
        return;
    if (!original_.is_nil())
        var_put(original_);
    reset();
    changed_ = false;
}

void GetObject::update_buffer()
{
    if (!has_focus_)
        return;
    value_ = var_get();
    buffer_ = put_mask(value_, has_focus_);
    display();
}

void GetObject::assign()
{
    if (!has_focus_)
        return;
    Value v = untransform();
    if (type_ == 'C' && v.is_string() && original_.is_string())
        v = Value::string(v.as_string() + from(original_.as_string(), static_cast<int>(v.as_string().size()) + 1));
    var_put(v);
}

// The screen -----------------------------------------------------------------

void GetObject::display()
{
    Terminal& terminal = context_->host.terminal;
    std::string shown;
    if (has_focus_) {
        shown = buffer_;
    } else {
        value_ = var_get();
        type_ = type();
        parse_picture();
        shown = put_mask(value_, false);
        value_ = Value();
    }
    max_len_ = static_cast<int>(shown.size());
    const int width = parsed_.display_width.value_or(max_len_);
    // A negative number under one shows "-." when the sign's place is lost.
    if (type_ == 'N' && has_focus_ && !minus_printed_ && dec_pos_ > 1 && minus_kept_ && pos_ > dec_pos_ &&
        call("VAL", {Value::string(shown.substr(0, static_cast<size_t>(dec_pos_ - 1)))}).as_double() == 0 &&
        dec_pos_ <= static_cast<int>(shown.size()))
        shown.replace(static_cast<size_t>(dec_pos_ - 2), 2, "-.");
    int first_shown = 1;
    if (width != max_len_ && pos_ != 0) {
        const int last_start = max_len_ - width + 1;
        first_shown = width > 8 ? std::max(1, std::min(pos_ - width + 4, last_start))
                                : std::max(1, std::min(pos_ - width / 2, last_start));
    }
    shown_from_ = first_shown;

    size_t slot = has_focus_ ? color_slot::enhanced : color_slot::unselected;
    const bool intensity = setting_logical(*context_, set_number::intensity, true);
    uint8_t attribute = color_slot_attribute(*context_, intensity ? slot : color_slot::standard);
    if (color_spec.is_string() && !color_spec.as_string().empty()) {
        size_t index = 0;
        const std::optional<uint8_t> unselected = parse_color_pair(color_spec.as_string(), &index);
        const std::optional<uint8_t> enhanced = parse_color_pair(color_spec.as_string(), &index);
        if (!has_focus_ && unselected)
            attribute = *unselected;
        if (has_focus_ && (enhanced || unselected))
            attribute = enhanced ? *enhanced : *unselected;
    }
    const std::string part = first_shown <= static_cast<int>(shown.size())
                                 ? shown.substr(static_cast<size_t>(first_shown - 1), static_cast<size_t>(std::max(0, width)))
                                 : std::string();
    put_text(*context_, row, col, part, attribute);
    int end_col = col + std::min(width, static_cast<int>(shown.size()));
    if (!has_focus_ && setting_logical(*context_, set_number::delimiters, false)) {
        const Value chars = call("SET", {Value::integer(set_number::delimchars)});
        const std::string d = chars.is_string() ? chars.as_string() : std::string("::");
        const uint8_t standard = color_slot_attribute(*context_, color_slot::standard);
        put_text(*context_, row, col - 1, d.substr(0, 1), standard);
        put_text(*context_, row, end_col, d.size() > 1 ? d.substr(1, 1) : d.substr(0, 1), standard);
        ++end_col;
    }
    if (pos_ != 0)
        terminal.set_pos(row, col + pos_ - first_shown);
    else
        terminal.set_pos(row, end_col);
}

// Moving ---------------------------------------------------------------------

// :pos := n: the editable place at or after n, else the one before it;
// past the buffer the Get is typed out.
void GetObject::set_pos(int to)
{
    if (!has_focus_)
        return;
    if (to > max_len_) {
        pos_ = max_len_ == 0 ? 1 : max_len_;
        type_out_ = true;
        return;
    }
    if (to < 1)
        return;
    for (int i = to; i <= max_len_; ++i)
        if (editable(i)) {
            pos_ = i;
            return;
        }
    for (int i = to - 1; i >= 1; --i)
        if (editable(i)) {
            pos_ = i;
            return;
        }
    pos_ = max_len_ + 1;
    type_out_ = true;
}

bool GetObject::right_low()
{
    type_out_ = false;
    clear_ = false;
    if (pos_ == max_edit_) {
        type_out_ = true;
        return false;
    }
    int next = pos_ + 1;
    while (!editable(next) && next <= max_edit_)
        ++next;
    if (next <= max_edit_)
        pos_ = next;
    else
        type_out_ = true;
    return true;
}

bool GetObject::left_low()
{
    type_out_ = false;
    clear_ = false;
    if (pos_ == first_editable()) {
        type_out_ = true;
        return false;
    }
    int before = pos_ - 1;
    while (before > 0 && !editable(before))
        --before;
    if (before > 0)
        pos_ = before;
    else
        type_out_ = true;
    return true;
}

void GetObject::home()
{
    if (!has_focus_)
        return;
    set_pos(first_editable());
    clear_ = false;
    type_out_ = pos_ == 0;
    display();
}

// End: after the last character typed (a blank before a literal counts as
// typed to), or when already there, to the last place.
void GetObject::end()
{
    if (!has_focus_)
        return;
    const size_t kept = buffer_.find_last_not_of(' ');
    int last = kept == std::string::npos ? 1 : static_cast<int>(kept) + 2;
    if (last > 2 && !editable(last - 1)) {
        for (int i = last - 2; i >= first_editable(); --i) {
            if (!editable(i))
                continue;
            if (at(i) == ' ')
                last = i;
            else
                break;
        }
    }
    last = std::min(last, max_edit_);
    const int target = pos_ < last || pos_ == last_editable() ? last : max_edit_;
    for (int i = target; i >= first_editable() && i >= 1; --i)
        if (editable(i)) {
            pos_ = i;
            break;
        }
    clear_ = false;
    type_out_ = pos_ == 0;
    display();
}

void GetObject::left()
{
    if (has_focus_ && left_low())
        display();
}

void GetObject::right()
{
    if (has_focus_ && right_low())
        display();
}

void GetObject::word_left()
{
    if (!has_focus_)
        return;
    clear_ = false;
    if (pos_ == first_editable()) {
        type_out_ = true;
        return;
    }
    type_out_ = false;
    int p = at(pos_) == ' ' ? pos_ : pos_ - 1;
    while (p > 1 && at(p) == ' ')
        --p;
    while (p > 1 && at(p) != ' ')
        --p;
    pos_ = p > 1 ? p + 1 : 1;
    display();
}

void GetObject::word_right()
{
    if (!has_focus_)
        return;
    clear_ = false;
    if (pos_ == max_edit_) {
        type_out_ = true;
        return;
    }
    type_out_ = false;
    int p = pos_;
    while (p < max_edit_ && at(p) != ' ')
        ++p;
    while (p < max_edit_ && at(p) == ' ')
        ++p;
    pos_ = p;
    display();
}

// '.' in a number: what was typed is put in its places against the point
// and the cursor goes to the first decimal.
void GetObject::to_dec_pos()
{
    if (!has_focus_)
        return;
    if (clear_)
        del_end();
    buffer_ = put_mask(untransform(), false);
    set_pos(dec_pos_);
    changed_ = true;
    if (type_ == 'N' && minus_ && untransform().as_double() == 0) {
        back_space();
        over_strike('-');
    }
    display();
}

// Deleting -------------------------------------------------------------------

void GetObject::delete_low()
{
    clear_ = false;
    edited_ = true;
    int end_of_run = max_len_;
    if (parsed_.complex) {
        // Only the run of editable places up to the next literal moves.
        int n = pos_;
        while (n <= max_len_ && editable(n))
            ++n;
        end_of_run = n - 1;
    }
    if (type_ == 'N' && (at(pos_) == '(' || at(pos_) == '-'))
        minus_kept_ = false;
    if (pos_ >= 1 && pos_ <= static_cast<int>(buffer_.size()) && end_of_run >= pos_) {
        buffer_.erase(static_cast<size_t>(pos_ - 1), 1);
        buffer_.insert(static_cast<size_t>(end_of_run - 1), 1, ' ');
    }
    buffer_.resize(static_cast<size_t>(max_len_), ' ');
    changed_ = true;
}

bool GetObject::back_space_low()
{
    const int was = pos_;
    if (was > 1 && was == first_editable() && minus_kept_) {
        // A sign in a place that takes nothing ("(" of @() goes.
        const size_t paren = buffer_.substr(0, static_cast<size_t>(was - 1)).find('(');
        if (paren != std::string::npos && (paren >= parsed_.mask.size() || parsed_.mask[paren] != '(')) {
            buffer_[paren] = ' ';
            edited_ = true;
            changed_ = true;
            return true;
        }
    }
    left();
    if (pos_ < was) {
        delete_low();
        return true;
    }
    return false;
}

void GetObject::back_space()
{
    if (has_focus_ && back_space_low())
        display();
}

void GetObject::delete_char()
{
    if (!has_focus_)
        return;
    delete_low();
    display();
}

void GetObject::del_end()
{
    if (!has_focus_)
        return;
    const int was = pos_;
    pos_ = max_edit_;
    delete_low();
    while (pos_ > was) {
        if (!back_space_low())
            break;
    }
    display();
}

void GetObject::del_left()
{
    left_low();
    delete_low();
    right();
}

void GetObject::del_right()
{
    right_low();
    delete_low();
    left();
}

void GetObject::del_word_left()
{
    if (!has_focus_)
        return;
    if (at(pos_) != ' ') {
        if (at(pos_ - 1) == ' ') {
            back_space_low();
        } else {
            word_right();
            left();
        }
    }
    if (at(pos_) == ' ')
        delete_low();
    while (pos_ > 1 && at(pos_ - 1) != ' ') {
        if (!back_space_low())
            break;
    }
    display();
}

void GetObject::del_word_right()
{
    if (!has_focus_)
        return;
    clear_ = false;
    if (pos_ == max_edit_) {
        type_out_ = true;
        return;
    }
    type_out_ = false;
    for (int guard = max_len_; guard > 0 && pos_ <= max_edit_ && at(pos_) != ' '; --guard)
        delete_low();
    if (pos_ <= max_edit_)
        delete_low();
    display();
}

// The field emptied for the first key typed.
void GetObject::delete_all()
{
    edited_ = true;
    Value empty;
    switch (type_) {
    case 'C': empty = Value::string(std::string(static_cast<size_t>(max_len_), ' ')); break;
    case 'N':
        empty = Value::integer(0);
        minus_kept_ = false;
        break;
    case 'D': empty = Value::date(0); break;
    case 'L': empty = Value::logical(false); break;
    default: break;
    }
    buffer_ = put_mask(empty, true);
    pos_ = 0;
    set_pos(first_editable() == 0 ? 1 : first_editable());
}

// Typing ---------------------------------------------------------------------

// What a key becomes at the cursor's place, or "" when the place does not
// take it.
std::string GetObject::input(char c)
{
    switch (type_) {
    case 'N':
        if (c == '-') {
            minus_kept_ = true;  // a minus may be typed at any place
            minus_ = true;
        } else if (c == '.' || c == ',') {
            to_dec_pos();
            return {};
        } else if (!is_digit(c) && c != '+') {
            return {};
        }
        break;
    case 'D':
        if (!is_digit(c))
            return {};
        break;
    case 'L':
        if (std::string_view("YNTF").find(ascii_upper(c)) == std::string_view::npos)
            return {};
        break;
    default: break;
    }
    if (has_function('!'))
        c = ascii_upper(c);
    if (has_function('A') && type_ == 'C' && !is_alpha(c))
        return {};
    const std::string& mask = parsed_.mask;
    if (mask.empty() || pos_ < 1 || pos_ > static_cast<int>(mask.size()))
        return std::string(1, c);
    const char m = ascii_upper(mask[static_cast<size_t>(pos_ - 1)]);
    switch (m) {
    case 'A':
        if (!is_alpha(c))
            return {};
        break;
    case 'N':
        if (!is_alpha(c) && !is_digit(c))
            return {};
        break;
    case '9':
        if (!is_digit(c) && !((c == '-' || c == '+') && type_ == 'N'))
            return {};
        break;
    case 'L':
        if (std::string_view("YNTF").find(ascii_upper(c)) == std::string_view::npos)
            return {};
        break;
    case '#':
        if (type_ == 'L') {
            if (std::string_view("YNTF").find(ascii_upper(c)) == std::string_view::npos)
                return {};
        } else if (!is_digit(c) && std::string_view(" .+-").find(c) == std::string_view::npos) {
            return {};
        }
        break;
    case 'Y':
        c = ascii_upper(c);
        if (c != 'Y' && c != 'N')
            return {};
        break;
    case '!': c = ascii_upper(c); break;
    case '$':
    case '*':
        if (type_ == 'N' && !is_digit(c) && c != '-')
            return {};
        break;
    default: break;
    }
    return std::string(1, c);
}

void GetObject::type_char(char key, bool insert)
{
    if (!has_focus_)
        return;
    if (type_ == 'N' && !edited_ && clear_)
        set_pos(first_editable());
    if (pos_ <= max_edit_) {
        const std::string c = input(key);
        if (c.empty()) {
            rejected_ = true;
        } else {
            rejected_ = false;
            if (clear_ && pos_ == first_editable()) {
                delete_all();
                clear_ = false;
            }
            edited_ = true;
            if (pos_ == 0)
                pos_ = 1;
            while (!editable(pos_) && pos_ <= max_edit_ && !type_out_)
                ++pos_;
            if (pos_ > max_edit_)
                set_pos(first_editable());
            if (insert) {
                int end_of_run = max_edit_;
                if (parsed_.complex) {
                    int n = pos_;
                    while (n <= max_edit_ && editable(n))
                        ++n;
                    end_of_run = n - 1;
                }
                // What follows moves right within its run; the run's last
                // character goes.
                for (int i = end_of_run; i > pos_; --i)
                    set_at(i, at(i - 1));
                set_at(pos_, c[0]);
            } else {
                set_at(pos_, c[0]);
            }
            changed_ = true;
            right_low();
        }
    }
    display();
}

void GetObject::insert(char c)
{
    type_char(c, true);
}

void GetObject::over_strike(char c)
{
    type_char(c, false);
}

// Messages -------------------------------------------------------------------

Value GetObject::send(const Value& me, std::string_view message, const std::vector<Value>& args)
{
    const Value arg0 = args.empty() ? Value() : args[0];
    const bool assigning = message.starts_with("_");
    const std::string_view what = assigning ? message.substr(1) : message;
    // Variables a program may set (a NIL leaves most as they are, as the
    // class does).
    struct Field {
        std::string_view name;
        Value* value;
    };
    const Field fields[] = {{"BLOCK", &block},         {"NAME", &name},          {"POSTBLOCK", &post_block},
                            {"PREBLOCK", &pre_block}, {"CARGO", &cargo},        {"COLORSPEC", &color_spec},
                            {"SUBSCRIPT", &subscript}, {"READER", &reader},     {"EXITSTATE", &exit_state_value}};
    for (const Field& f : fields) {
        if (what == f.name) {
            if (assigning)
                *f.value = arg0;
            return *f.value;
        }
    }
    auto number = [&](int& n) {
        if (assigning && arg0.is_number())
            n = to_int(arg0.as_double());
        return Value::integer(n);
    };
    auto focused_logical = [&](bool& b) {
        if (assigning && arg0.is_logical() && has_focus_)
            b = arg0.as_logical();
        return Value::logical(b);
    };
    if (what == "PICTURE") {
        if (assigning)
            set_picture(arg0);
        return picture_;
    }
    if (what == "ROW")
        return number(row);
    if (what == "COL")
        return number(col);
    if (what == "POS") {
        if (assigning && arg0.is_number() && has_focus_) {
            set_pos(to_int(arg0.as_double()));
            display();
        }
        return Value::integer(pos_);
    }
    if (what == "BUFFER") {
        if (assigning && arg0.is_string() && has_focus_) {
            buffer_ = arg0.as_string();
            max_len_ = static_cast<int>(buffer_.size());
        }
        return has_focus_ ? Value::string(buffer_) : Value();
    }
    if (what == "CHANGED")
        return focused_logical(changed_);
    if (what == "CLEAR")
        return focused_logical(clear_);
    if (what == "MINUS")
        return focused_logical(minus_);
    if (assigning)
        throw HostError("no exported variable: " + std::string(what));
    if (what == "HASFOCUS")
        return Value::logical(has_focus_);
    if (what == "REJECTED")
        return Value::logical(rejected_);
    if (what == "TYPEOUT")
        return Value::logical(type_out_);
    if (what == "DECPOS")
        return Value::integer(dec_pos_);
    if (what == "ORIGINAL")
        return original_;
    if (what == "TYPE")
        return Value::string(std::string(1, type()));
    if (what == "BADDATE")
        return Value::logical(bad_date());
    if (what == "VARGET")
        return var_get();
    if (what == "VARPUT")
        return var_put(arg0);
    if (what == "UNTRANSFORM")
        return untransform();
    struct Method {
        std::string_view name;
        void (GetObject::*run)();
    };
    static constexpr Method methods[] = {
        {"DISPLAY", &GetObject::display},         {"SETFOCUS", &GetObject::set_focus},
        {"KILLFOCUS", &GetObject::kill_focus},    {"ASSIGN", &GetObject::assign},
        {"UNDO", &GetObject::undo},               {"UPDATEBUFFER", &GetObject::update_buffer},
        {"RESET", &GetObject::reset},             {"HOME", &GetObject::home},
        {"END", &GetObject::end},                 {"LEFT", &GetObject::left},
        {"RIGHT", &GetObject::right},             {"WORDLEFT", &GetObject::word_left},
        {"WORDRIGHT", &GetObject::word_right},    {"TODECPOS", &GetObject::to_dec_pos},
        {"BACKSPACE", &GetObject::back_space},    {"DELETE", &GetObject::delete_char},
        {"DELEND", &GetObject::del_end},          {"DELLEFT", &GetObject::del_left},
        {"DELRIGHT", &GetObject::del_right},      {"DELWORDLEFT", &GetObject::del_word_left},
        {"DELWORDRIGHT", &GetObject::del_word_right},
    };
    for (const Method& m : methods) {
        if (what == m.name) {
            (this->*m.run)();
            return me;
        }
    }
    if (what == "COLORDISP") {
        if (given(args, 1))
            color_spec = arg0;
        display();
        return me;
    }
    if (what == "INSERT" || what == "OVERSTRIKE") {
        if (arg0.is_string() && !arg0.as_string().empty())
            type_char(arg0.as_string()[0], what == "INSERT");
        return me;
    }
    throw HostError("no exported method: " + std::string(what));
}

// Making ---------------------------------------------------------------------

std::shared_ptr<GetObject> get_of(const Value& v)
{
    return v.is_object() ? std::dynamic_pointer_cast<GetObject>(v.as_object()) : nullptr;
}

Value make_get(BuiltinContext& context, int row, int col, Value block, Value name, Value picture, Value color)
{
    auto get = std::make_shared<GetObject>(context);
    get->row = row;
    get->col = col;
    get->block = std::move(block);
    get->name = std::move(name);
    if (color.is_nil()) {
        // The colours of the moment: unselected and enhanced, or the
        // standard pair twice with SET INTENSITY off.
        const Value all = context.host.host.call("SETCOLOR", {});
        std::vector<std::string> pairs;
        if (all.is_string()) {
            size_t start = 0;
            const std::string& text = all.as_string();
            while (start <= text.size()) {
                const size_t comma = std::min(text.find(',', start), text.size());
                pairs.push_back(text.substr(start, comma - start));
                start = comma + 1;
            }
        }
        auto pair = [&](size_t slot) { return slot < pairs.size() ? pairs[slot] : std::string(); };
        const bool intensity = setting_logical(context, set_number::intensity, true);
        const std::string unselected = pair(intensity ? color_slot::unselected : color_slot::standard);
        const std::string enhanced = pair(intensity ? color_slot::enhanced : color_slot::standard);
        if (!unselected.empty() && !enhanced.empty())
            color = Value::string(unselected + "," + enhanced);
    }
    get->color_spec = std::move(color);
    get->set_picture(picture);
    return Value::object(get);
}

}  // namespace dosgfx
