// The Get class: one field of a READ, the editing buffer made from its
// variable through its picture, the cursor's place in it, and the methods
// a reader calls to move, type and delete (rtl/get_object.cpp). The reader
// that drives Gets from the keys, READMODAL and the READ functions are in
// rtl/get_system.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "rtl/builtins_support.h"

namespace dosgfx {

// How a Get was left (getexit.ch's GE_ numbers).
namespace get_exit {
inline constexpr int noexit = 0, up = 1, down = 2, top = 3, bottom = 4, enter = 5, write = 6, escape = 7,
                     when = 8;
}

class GetObject : public ObjectBody {
public:
    explicit GetObject(BuiltinContext& context) : context_(&context) {}

    std::string_view class_name() const override { return "GET"; }
    Value send(const Value& self, std::string_view message, const std::vector<Value>& args) override;

    // The exported variables a reader reads directly.
    Value block, name, post_block, pre_block, cargo, color_spec, subscript, reader, exit_state_value;
    int row = 0, col = 0;

    int exit_state() const { return exit_state_value.is_number() ? to_int(exit_state_value.as_double()) : 0; }
    void set_exit_state(int state) { exit_state_value = Value::integer(state); }
    bool has_focus() const { return has_focus_; }
    bool changed() const { return changed_; }
    bool type_out() const { return type_out_; }
    const std::string& buffer() const { return buffer_; }
    const Value& picture() const { return picture_; }
    void set_picture(const Value& picture);

    Value var_get() const;
    Value var_put(const Value& v) const;
    char type() const;  // the variable's kind: C N D L, U for any other

    void set_focus();
    void kill_focus();
    void display();
    void reset();
    void undo();
    void update_buffer();
    void assign();
    Value untransform() const;
    bool bad_date() const;

    void home();
    void end();
    void left();
    void right();
    void word_left();
    void word_right();
    void to_dec_pos();
    void back_space();
    void delete_char();
    void del_end();
    void del_left();
    void del_right();
    void del_word_left();
    void del_word_right();
    void insert(char c);
    void over_strike(char c);

private:
    // The picture, read apart: its functions ("@" and the letters, upper
    // case, without S<n> and Z) and its template.
    struct Parsed {
        std::string functions;
        std::string mask;
        std::optional<int> display_width;  // @S<n>
        bool blank_zero = false;           // @Z
        bool complex = false;              // the template has characters that take nothing
    };

    bool has_function(char f) const { return parsed_.functions.find(f) != std::string::npos; }
    void parse_picture();
    std::string put_mask(const Value& v, bool edit);
    bool editable(int at) const;
    int first_editable() const;
    int last_editable() const;
    char at(int i) const { return i >= 1 && i <= static_cast<int>(buffer_.size()) ? buffer_[static_cast<size_t>(i - 1)] : '\0'; }
    void set_at(int i, char c)
    {
        if (i >= 1 && i <= static_cast<int>(buffer_.size()))
            buffer_[static_cast<size_t>(i - 1)] = c;
    }
    void set_pos(int to);
    bool right_low();
    bool left_low();
    bool back_space_low();
    void delete_low();
    void delete_all();
    std::string input(char c);
    void type_char(char c, bool insert);
    Value call(std::string_view function, std::vector<Value> args) const;

    BuiltinContext* context_;
    Value picture_;
    Parsed parsed_;
    bool has_focus_ = false;
    Value original_;
    Value value_;  // the variable's value when the Get took the focus
    char type_ = 'U';
    std::string buffer_;
    int pos_ = 0;  // 1-based; 0 without the focus
    int max_len_ = 0;
    int max_edit_ = 0;
    int dec_pos_ = 0;
    int shown_from_ = 1;
    bool changed_ = false;
    bool clear_ = false;
    bool rejected_ = false;
    bool type_out_ = false;
    bool edited_ = false;        // a key has changed the buffer since the focus came
    bool minus_ = false;         // a minus was typed
    bool minus_kept_ = false;    // the buffer holds a negative number's sign
    bool minus_printed_ = false; // the buffer was made from a negative number
};

std::shared_ptr<GetObject> get_of(const Value& v);
Value make_get(BuiltinContext& context, int row, int col, Value block, Value name, Value picture, Value color);

}  // namespace dosgfx
