// The host's built-in functions and how its console shows values.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "rtl/console_format.h"
#include "host/host_fixture.h"
#include "support/temp_folder.h"

namespace hosttest {
namespace {

using namespace dosgfx;

TEST(ConsoleText, ValuesAsTheConsoleShowsThem)
{
    struct Case {
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {Value::integer(3), "         3"},
        {Value::integer(-42), "       -42"},
        {Value::integer(1234567890), "1234567890"},
        {Value::integer(12345678901), "         12345678901"},  // above 9999999999: width 20
        {Value::integer(-1000000000), "         -1000000000"},  // below -999999999: width 20
        {Value::number(1.0 / 3.0), "         0.33"},             // width 10, the point and 2 decimals
        {Value::number(2.5, 1), "         2.5"},
        {Value::number(-0.004, 2), "         0.00"},             // no "-0.00"
        {Value::number(2.675, 2), "         2.68"},              // half away from zero
        {Value::number(-1.5, 0), "        -2"},
        {Value::number(NAN), "*************"},  // its width of 10, the point and 2 decimals
        {Value::logical(true), ".T."},
        {Value::logical(false), ".F."},
        {Value::nil(), "NIL"},
        {Value::string(std::string("a\0b", 3)), std::string("a\0b", 3)},
        {Value::array({Value::integer(1)}), "{...}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.c_str());
        EXPECT_EQ(console_text(c.value), c.text);
    }
}

using BuiltinTest = HostTest;

TEST_F(BuiltinTest, WrongArgumentsAreHostErrorsStartingWithTheirKind)
{
    // The caller adds the function's name and the place; the message starts
    // with the kind of error and says what is wrong.
    struct Case {
        const char* function;
        std::vector<Value> args;
        std::string message;
    };
    const Case cases[] = {
        {"CHR", {Value::string("a")}, "argument error: argument 1 is not numeric"},
        {"LEN", {Value::integer(3)}, "argument error: argument 1 is not character or an array"},
        {"SUBSTR", {}, "argument error: argument 1 is not character"},
        {"REPLICATE", {Value::string("x"), Value::integer(100000000)}, "memory exhausted: "},  // far too long
        {"STR", {Value::integer(1), Value::integer(2000000000)}, "memory exhausted: "},        // a field far too wide
        {"SCREENSHOT", {}, "argument error: argument 1 is not character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        try {
            host.call(c.function, c.args);
            ADD_FAILURE() << "no error";
        } catch (const HostError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
            EXPECT_EQ(message.find(c.function), std::string::npos) << message;
        }
    }
}

TEST_F(BuiltinTest, ScreenPositionFunctions)
{
    host.call("SETPOS", {Value::integer(4), Value::integer(9)});
    EXPECT_EQ(host.call("ROW", {}), Value::integer(4));
    EXPECT_EQ(host.call("COL", {}), Value::integer(9));
    EXPECT_EQ(host.call("MAXROW", {}), Value::integer(24));
    EXPECT_EQ(host.call("MAXCOL", {}), Value::integer(79));
    EXPECT_EQ(host.call("SETCURSOR", {Value::integer(0)}), Value::integer(1));
    EXPECT_EQ(host.call("SETCURSOR", {}), Value::integer(0));
}

TEST_F(BuiltinTest, ScreenshotWritesAPngOnDriveC)
{
    host.call("QOUT", {Value::string("on the picture")});
    const std::string name = "dosgfx-shot-" + std::to_string(::getpid()) + ".png";
    const auto path = host.impl().drive.folder() / name;
    EXPECT_EQ(host.call("SCREENSHOT", {Value::string(name)}), Value::logical(true));
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(path);
    EXPECT_EQ(host.call("SCREENSHOT", {Value::string("nonexistent-folder\\x.png")}), Value::logical(false));
}

TEST_F(BuiltinTest, HostInkeyIsTheKeyWait)
{
    type_keys({{0, pc::key::esc}});
    EXPECT_EQ(host.inkey(0), Value::integer(27));
    EXPECT_EQ(host.inkey(), Value::integer(0));
}

}  // namespace
}  // namespace hosttest
