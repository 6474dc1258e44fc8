// TBrowse and TBColumn over an array with scripted keys: the rows the
// window shows as the browse moves and scrolls, the heading and its
// separator, hitTop/hitBottom, and the current row lit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

// A browse of six fruits in a window of three rows under a heading; after
// the keys it prints the current element, rowPos, hitTop, hitBottom and
// the window's rows as text.
const std::string browse_program =
    "LOCAL a := {'Apple', 'Banana', 'Cherry', 'Date', 'Elder', 'Fig'}, n := 1, o, k, r, s, i, t, w\n"
    "o := TBROWSENEW(2, 2, 6, 12)\n"
    "o:headSep := '-'\n"
    "o:skipBlock := {|x| Skipper(@n, x, LEN(a))}\n"
    "o:goTopBlock := {|| n := 1}\n"
    "o:goBottomBlock := {|| n := LEN(a)}\n"
    "o:addColumn(TBCOLUMNNEW('Fruit', {|| PADR(a[n], 8)}))\n"
    "DO WHILE .T.\n"
    "   o:stabilize()\n"
    "   k := INKEY(0)\n"
    "   DO CASE\n"
    "   CASE k == 27 ; EXIT\n"
    "   CASE k == 24 ; o:down()\n"
    "   CASE k == 5 ; o:up()\n"
    "   CASE k == 3 ; o:pageDown()\n"
    "   CASE k == 1 ; o:goTop()\n"
    "   CASE k == 6 ; o:goBottom()\n"
    "   ENDCASE\n"
    "ENDDO\n"
    "w := {}\n"
    "FOR r := 2 TO 6\n"
    "   s := SAVESCREEN(r, 2, r, 9) ; t := ''\n"
    "   FOR i := 1 TO LEN(s) STEP 2 ; t += SUBSTR(s, i, 1) ; NEXT\n"
    "   AADD(w, '[' + t + '] ' + STR(ASC(SUBSTR(s, 2, 1)), 10))\n"
    "NEXT\n"
    "? a[n], o:rowPos, o:hitTop, o:hitBottom\n"
    "AEVAL(w, {|x| QOUT(x)})\n"
    "FUNCTION Skipper(n, x, nLen)\n"
    "   LOCAL nOld := n\n"
    "   n := MAX(1, MIN(nLen, n + x))\n"
    "   RETURN n - nOld\n";

TEST(Browse, MovesAndScrollsOverTheRows)
{
    struct Case {
        const char* keys;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Esc", {"Apple          1 .F. .F.", "[Fruit   ]          7", "[--------]          7", "[Apple   ]        112",
                 "[Banana  ]          7", "[Cherry  ]          7"}},
        {"Up,Esc", {"Apple          1 .T. .F.", "[Fruit   ]          7", "[--------]          7", "[Apple   ]        112",
                    "[Banana  ]          7", "[Cherry  ]          7"}},
        // Down past the window's last row scrolls it.
        {"Down,Down,Down,Esc", {"Date          3 .F. .F.", "[Fruit   ]          7", "[--------]          7",
                                "[Banana  ]          7", "[Cherry  ]          7", "[Date    ]        112"}},
        {"End,Down,Esc", {"Fig          3 .F. .T.", "[Fruit   ]          7", "[--------]          7",
                          "[Date    ]          7", "[Elder   ]          7", "[Fig     ]        112"}},
        {"PgDn,Home,Esc", {"Apple          1 .F. .F.", "[Fruit   ]          7", "[--------]          7",
                           "[Apple   ]        112", "[Banana  ]          7", "[Cherry  ]          7"}},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(browse_program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.keys << "\n" << r.output();
        EXPECT_EQ(lines_of(r.out), c.lines) << c.keys;
    }
}

}  // namespace
