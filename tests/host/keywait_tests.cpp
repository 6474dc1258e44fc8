// The key wait: polls of the keyboard BIOS, the idle event after every 1000
// empty polls, the keyboard hook once per keystroke, the hook list on every
// poll with the keyboard module's entry in it, key codes, time-outs in
// virtual time, KEYBOARD, and TONE through the PIT and the speaker.
#include "host/keywait.h"

#include "host/events.h"

#include "host_fixture.h"
#include "pc/speaker.h"

namespace hosttest {
namespace {

using namespace dosgfx;

// What the plain routines below saw (they cannot capture).
struct Seen {
    std::vector<uint16_t> hook_keys;
    std::vector<uint16_t> event_codes;
    std::vector<uint32_t> empty_polls_at_idle;
    int hook_runs = 0;
    KeyboardHook previous_hook = nullptr;
    HookRoutine replaced = nullptr;
};
Seen seen;

void counting_keyboard_hook(uint16_t key)
{
    seen.hook_keys.push_back(key);
    seen.previous_hook(key);  // the routine that was there before, as a good citizen calls it
}

void recording_receiver(const HostEvent* event)
{
    seen.event_codes.push_back(event->words[1]);
    if (event->words[1] == event_idle)
        seen.empty_polls_at_idle.push_back(Host::current().impl().keywait.empty_polls());
}

void counting_hook()
{
    ++seen.hook_runs;
}

void chaining_hook()
{
    ++seen.hook_runs;
    seen.replaced();
}

class KeyWaitTest : public HostTest {
protected:
    void SetUp() override
    {
        seen = Seen{};
        // Count the polls the host makes by wrapping the keyboard BIOS.
        machine.interrupts().set(0x16, [this](pc::Regs& regs) {
            if (regs.ah() == 0x01 || regs.ah() == 0x11)
                ++polls;
            machine.keyboard().service(regs);
        });
    }
    int inkey(std::optional<double> seconds = std::nullopt)
    {
        std::vector<Value> args;
        if (seconds)
            args.push_back(Value::number(*seconds));
        return static_cast<int>(host.call("INKEY", args).as_double());
    }
    double seconds_now() { return static_cast<double>(machine.clock().now()) / pc::pit_input_hz; }
    uint64_t polls = 0;
};

TEST_F(KeyWaitTest, IdleEventAfterEvery1000EmptyPolls)
{
    host_event_register(recording_receiver, 0x2001);
    type_keys({{1, pc::key::enter}, {1.5, pc::key::esc}});
    EXPECT_EQ(inkey(0), 13);
    uint64_t polls_first = polls;
    // Every idle event came when the count of empty polls in a row reached a
    // multiple of 1000, and there was one for each 1000.
    size_t idle_before_key = seen.empty_polls_at_idle.size();
    ASSERT_GE(idle_before_key, 5u);
    for (size_t i = 0; i < idle_before_key; ++i)
        EXPECT_EQ(seen.empty_polls_at_idle[i], 1000 * (i + 1));
    EXPECT_EQ(idle_before_key, (polls_first - 1) / 1000);  // the last poll found the key
    // The key started the count again.
    EXPECT_EQ(inkey(0), 27);
    for (size_t i = idle_before_key; i < seen.empty_polls_at_idle.size(); ++i)
        EXPECT_EQ(seen.empty_polls_at_idle[i], 1000 * (i - idle_before_key + 1));
    EXPECT_EQ(seen.empty_polls_at_idle.size() - idle_before_key, (polls - polls_first - 1) / 1000);
}

TEST_F(KeyWaitTest, EventsGoToReceiversOfTheirClass)
{
    std::vector<uint16_t> codes_idle_only;
    static std::vector<uint16_t>* idle_only = nullptr;
    idle_only = &codes_idle_only;
    host_event_register([](const HostEvent* e) { idle_only->push_back(e->words[1]); }, 0x2000);
    static int keyboard_events = 0;
    keyboard_events = 0;
    host_event_register([](const HostEvent* e) {
        EXPECT_EQ(e->words[1], event_keystroke);
        ++keyboard_events;
    }, 0x0001);
    EXPECT_EQ(host_event_register(nullptr, 0x2001), 0);
    type_keys({{0.3, 'a'}, {0.3, 'b'}});
    EXPECT_EQ(inkey(0), 'a');
    EXPECT_EQ(inkey(0), 'b');
    EXPECT_EQ(keyboard_events, 2);
    ASSERT_FALSE(codes_idle_only.empty());
    for (uint16_t code : codes_idle_only)
        EXPECT_EQ(code, event_idle);
}

TEST_F(KeyWaitTest, KeyboardHookSeesEachKeystrokeOnce)
{
    KeyboardHook* slot = host_keyboard_hook();
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(*slot, nullptr);  // the host's own routine is there at first
    seen.previous_hook = *slot;
    *slot = counting_keyboard_hook;
    type_keys({{0, 'a'}, {0, 'B'}, {0.2, pc::key::enter}, {0.2, pc::key::f1}});
    EXPECT_EQ(inkey(0), 'a');
    EXPECT_EQ(inkey(), 'B');
    EXPECT_EQ(inkey(), 0);  // nothing waiting: no keystroke, no hook
    EXPECT_EQ(inkey(5), 13);
    EXPECT_EQ(inkey(0), 28);
    EXPECT_EQ(seen.hook_keys, (std::vector<uint16_t>{0x1E61, 0x3042, 0x1C0D, 0x3B00}));
    EXPECT_EQ(host.call("LASTKEY", {}), Value::integer(28));
}

TEST_F(KeyWaitTest, HookListRunsOnEveryPoll)
{
    int count = 0;
    HookEntry* list = host_hook_list(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].owner, hook_owner_keyboard);
    EXPECT_NE(list[0].routine, nullptr);
    EXPECT_EQ(host_hook_add(counting_hook), 0);
    host_hook_list(&count);
    EXPECT_EQ(count, 2);
    inkey(0.5);
    EXPECT_EQ(static_cast<uint64_t>(seen.hook_runs), polls);
    EXPECT_GT(polls, 1000u);
}

TEST_F(KeyWaitTest, TheKeyboardModulesEntryKeepsTheIdleCount)
{
    // Take the keyboard module's entry's place and call it afterwards: the
    // idle events go on.
    host_event_register(recording_receiver, 0x2001);
    int count = 0;
    HookEntry* list = host_hook_list(&count);
    seen.replaced = list[0].routine;
    list[0].routine = chaining_hook;
    inkey(0.5);
    size_t chained = seen.empty_polls_at_idle.size();
    EXPECT_EQ(chained, polls / 1000);
    EXPECT_EQ(static_cast<uint64_t>(seen.hook_runs), polls);
    // Without it in the list, nobody counts the empty polls.
    list[0].routine = counting_hook;
    inkey(0.5);
    EXPECT_EQ(seen.empty_polls_at_idle.size(), chained);
    list[0].routine = seen.replaced;
}

TEST_F(KeyWaitTest, HookListHasRoomForSixteen)
{
    int added = 0;
    while (host_hook_add(counting_hook) == 0)
        ++added;
    EXPECT_EQ(added, 15);  // with the keyboard module's entry
    EXPECT_EQ(host_hook_add(nullptr), -1);
}

TEST_F(KeyWaitTest, KeyCodes)
{
    struct Case {
        uint16_t word;
        int code;
    };
    const Case cases[] = {
        {0x1C0D, 13},  {0x011B, 27},  {0x3920, 32},  {0x0E08, 8},    {0x0F09, 9},   {0x1E61, 'a'},
        {0x48E0, 5},   {0x4800, 5},   {0x50E0, 24},  {0x4BE0, 19},   {0x4DE0, 4},   {0x47E0, 1},
        {0x4FE0, 6},   {0x49E0, 18},  {0x51E0, 3},   {0x52E0, 22},   {0x53E0, 7},   {0x3B00, 28},
        {0x3C00, -1},  {0x4400, -9},  {0x8500, -40}, {0x8600, -41},  {0x2D00, 301},  // Alt-X
        {0x1E00, 286},                                                               // Alt-A
        {0x5400, -10}, {0x5E00, -20}, {0x6800, -30}, {0x7100, -39},  // Shift/Ctrl/Alt-F1, Alt-F10
        {0x7300, 26},  {0x7400, 2},   {0x0F00, 271},                 // Ctrl-Left, Ctrl-Right, Shift-Tab
        {0xE00D, 13},  {0x00E0, 0xE0},  // keypad Enter; character E0h typed with Alt and the keypad
        {0x0000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(host_key_code(c.word), c.code);
    }
}

TEST_F(KeyWaitTest, EnhancedKeysComeThrough)
{
    type_keys({{0, pc::key::f11}, {0, pc::key::f12}, {0, pc::key::up}, {0, pc::key::page_down}});
    EXPECT_EQ(inkey(0), -40);
    EXPECT_EQ(inkey(0), -41);
    EXPECT_EQ(inkey(0), 5);
    EXPECT_EQ(host.call("NEXTKEY", {}), Value::integer(3));  // a peek
    EXPECT_EQ(inkey(0), 3);
}

TEST_F(KeyWaitTest, WaitingForEverWithoutInputIsAnError)
{
    try {
        inkey(0);
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("no key can ever arrive"), std::string::npos) << e.what();
    }
    type_keys({{0, 'x'}});
    EXPECT_EQ(inkey(0), 'x');
    try {
        inkey(0);
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("the key script"), std::string::npos) << e.what();
    }
}

TEST_F(KeyWaitTest, TimeOutsInVirtualTime)
{
    double start = seconds_now();
    EXPECT_EQ(inkey(1.5), 0);
    EXPECT_NEAR(seconds_now() - start, 1.5, 0.001);
    // A key due in 2 seconds ends a 5-second wait then.
    type_keys({{2, pc::key::space}});
    start = seconds_now();
    EXPECT_EQ(inkey(5), 32);
    EXPECT_NEAR(seconds_now() - start, 2.0, 0.001);
    // Without an argument it only looks.
    start = seconds_now();
    EXPECT_EQ(inkey(), 0);
    EXPECT_LT(seconds_now() - start, 0.001);
    // Negative waits only look, too.
    start = seconds_now();
    EXPECT_EQ(inkey(-3), 0);
    EXPECT_LT(seconds_now() - start, 0.001);
    // A wait longer than the clock counts is a wait for ever, not one that
    // has run out before it began.
    type_keys({{3, 'x'}});
    start = seconds_now();
    EXPECT_EQ(inkey(1e20), 'x');
    EXPECT_NEAR(seconds_now() - start, 3.0, 0.001);
    EXPECT_THROW(inkey(1e300), HostError);  // and no key can come any more
}

TEST_F(KeyWaitTest, AWaitNoKeyCanEndAndNobodyWatchesRunsOutAtOnce)
{
    // A million seconds without input: the deadline comes at once in virtual
    // time, after a poll or two instead of some 20,000 million.
    double start = seconds_now();
    const uint64_t start_ticks = machine.memory().read32(0x46C);
    const uint64_t start_period = machine.clock().now() / 65536;
    EXPECT_EQ(inkey(1e6), 0);
    EXPECT_NEAR(seconds_now() - start, 1e6, 0.001);
    EXPECT_LT(polls, 10u);
    // The BIOS tick count went on with the time (from the time of day the
    // PC started at, wrapping at midnight).
    const uint64_t ticks = start_ticks + machine.clock().now() / 65536 - start_period;
    EXPECT_NEAR(static_cast<double>(machine.memory().read32(0x46C)), static_cast<double>(ticks % 0x1800B0), 1.0);

    // A key that waits in the buffer is still taken.
    type_keys({{0, 'x'}});
    EXPECT_EQ(inkey(1e6), 'x');
}

TEST_F(KeyWaitTest, AWaitAnIdleReceiverWatchesStillPollsAllTheWay)
{
    // (A hook of the program's own is seen on every poll: HookListRunsOnEveryPoll.)
    host_event_register(recording_receiver, event_class::idle);
    EXPECT_EQ(inkey(0.5), 0);
    EXPECT_GT(polls, 1000u);
    EXPECT_EQ(seen.empty_polls_at_idle.size(), polls / 1000);
}

TEST_F(KeyWaitTest, KeyboardStuffsTheBuffer)
{
    machine.keyboard().store(0x011B);  // cleared first
    host.call("KEYBOARD", {Value::string("ab;C")});
    EXPECT_EQ(inkey(), 'a');
    EXPECT_EQ(inkey(), 'b');
    EXPECT_EQ(inkey(), 13);  // ';' is Enter
    EXPECT_EQ(inkey(), 'C');
    EXPECT_EQ(inkey(), 0);
    host.call("KEYBOARD", {Value::string(std::string(20, 'z'))});
    EXPECT_EQ(machine.keyboard().buffered(), 15u);  // what the BIOS buffer holds
    // CHR(0) is no key: stuffed as a zero word it would read as Ctrl+Break
    // and cancel the program.
    host.call("KEYBOARD", {Value::string(std::string("\0x\0", 3))});
    EXPECT_EQ(machine.keyboard().buffered(), 1u);
    EXPECT_EQ(inkey(), 'x');
}

TEST_F(KeyWaitTest, ANestedWaitInAnIdleReceiverDoesNotLoseTheOuterKey)
{
    static Host* h = nullptr;
    static int nested_waits = 0;
    h = &host;
    nested_waits = 0;
    host.register_function("SAVER", [] {
        ++nested_waits;
        h->call("INKEY", {Value::number(0.2)});  // the saver waits for keys itself
    });
    host_event_register([](const HostEvent* e) {
        if (e->words[1] == event_idle && nested_waits == 0)
            host_call_procedure(host_symbol_find("SAVER"), 1000);
    }, 0x2001);
    type_keys({{1, 'q'}});
    EXPECT_EQ(inkey(0), 'q');
    EXPECT_EQ(nested_waits, 1);
}

TEST_F(KeyWaitTest, ToneProgramsThePitAndLastsItsTicks)
{
    machine.io().set_tracing(true);
    uint64_t start = machine.clock().now();
    host.call("TONE", {Value::integer(440), Value::number(18.2)});
    const auto& trace = machine.io().trace();
    ASSERT_GE(trace.size(), 5u);
    EXPECT_EQ(trace[0].port, 0x43);
    EXPECT_EQ(trace[0].value, 0xB6);  // counter 2, low/high byte, mode 3
    EXPECT_EQ(trace[1].port, 0x42);
    EXPECT_EQ(trace[2].port, 0x42);
    EXPECT_EQ(trace[1].value | (trace[2].value << 8), 2712);  // 1193182 / 440
    const auto& tones = machine.speaker().events();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, 440, 0.1);
    EXPECT_NEAR(static_cast<double>(tones[0].duration_cycles()), 18.2 * 65536, 50);
    EXPECT_FALSE(machine.speaker().sounding());
    EXPECT_GE(machine.clock().now() - start, static_cast<uint64_t>(18.2 * 65536));
}

TEST_F(KeyWaitTest, ToneDurationsAndFrequencies)
{
    struct Case {
        double frequency, ticks;
        bool sounds;
        double expected_ticks;
    };
    const Case cases[] = {
        {300, 0, true, 1},      // at least one tick
        {800, 1, true, 1},      {1000, 2.5, true, 2.5},
        {10, 5, false, 5},      // too low for the PIT: a pause
        {0, 3, false, 3},       {-5, 1, false, 1},
        {50000, 1, true, 1},    // clamped to 32767 Hz
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.ticks << " ticks");
        machine.speaker().clear_events();
        uint64_t start = machine.clock().now();
        host.call("TONE", {Value::number(c.frequency), Value::number(c.ticks)});
        uint64_t elapsed = machine.clock().now() - start;
        EXPECT_EQ(machine.speaker().events().size(), c.sounds ? 1u : 0u);
        EXPECT_NEAR(static_cast<double>(elapsed), c.expected_ticks * 65536, 200);
    }
}

}  // namespace
}  // namespace hosttest
