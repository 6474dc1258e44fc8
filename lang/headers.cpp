// The standard headers a program includes, built in.
#include "host/ascii.h"
#include "lang/preprocessor.h"

namespace dosgfx::lang {

extern const char std_ch_text[];
extern const char db_ch_text[];

namespace {

struct Header {
    const char* name;
    const char* text;
};

// Key codes, frames and cursor shapes as the host defines them
// (host/keywait.h, host/terminal.h).
constexpr Header headers[] = {
    {"inkey.ch",
        "// Key codes as INKEY() and LASTKEY() give them.\n"
        "#define K_UP             5\n"
        "#define K_DOWN           24\n"
        "#define K_LEFT           19\n"
        "#define K_RIGHT          4\n"
        "#define K_HOME           1\n"
        "#define K_END            6\n"
        "#define K_PGUP           18\n"
        "#define K_PGDN           3\n"
        "#define K_CTRL_UP        397\n"
        "#define K_CTRL_DOWN      401\n"
        "#define K_CTRL_LEFT      26\n"
        "#define K_CTRL_RIGHT     2\n"
        "#define K_CTRL_HOME      29\n"
        "#define K_CTRL_END       23\n"
        "#define K_CTRL_PGUP      31\n"
        "#define K_CTRL_PGDN      30\n"
        "#define K_CTRL_RETURN    10\n"
        "#define K_CTRL_ENTER     10\n"
        "#define K_ENTER          13\n"
        "#define K_RETURN         13\n"
        "#define K_SPACE          32\n"
        "#define K_ESC            27\n"
        "#define K_INS            22\n"
        "#define K_DEL            7\n"
        "#define K_BS             8\n"
        "#define K_TAB            9\n"
        "#define K_SH_TAB         271\n"
        "#define K_CTRL_BS        127\n"
        "#define K_CTRL_A         1\n"
        "#define K_CTRL_B         2\n"
        "#define K_CTRL_C         3\n"
        "#define K_CTRL_D         4\n"
        "#define K_CTRL_E         5\n"
        "#define K_CTRL_F         6\n"
        "#define K_CTRL_G         7\n"
        "#define K_CTRL_H         8\n"
        "#define K_CTRL_I         9\n"
        "#define K_CTRL_J         10\n"
        "#define K_CTRL_K         11\n"
        "#define K_CTRL_L         12\n"
        "#define K_CTRL_M         13\n"
        "#define K_CTRL_N         14\n"
        "#define K_CTRL_O         15\n"
        "#define K_CTRL_P         16\n"
        "#define K_CTRL_Q         17\n"
        "#define K_CTRL_R         18\n"
        "#define K_CTRL_S         19\n"
        "#define K_CTRL_T         20\n"
        "#define K_CTRL_U         21\n"
        "#define K_CTRL_V         22\n"
        "#define K_CTRL_W         23\n"
        "#define K_CTRL_X         24\n"
        "#define K_CTRL_Y         25\n"
        "#define K_CTRL_Z         26\n"
        "#define K_ALT_A          286\n"
        "#define K_ALT_B          304\n"
        "#define K_ALT_C          302\n"
        "#define K_ALT_D          288\n"
        "#define K_ALT_E          274\n"
        "#define K_ALT_F          289\n"
        "#define K_ALT_G          290\n"
        "#define K_ALT_H          291\n"
        "#define K_ALT_I          279\n"
        "#define K_ALT_J          292\n"
        "#define K_ALT_K          293\n"
        "#define K_ALT_L          294\n"
        "#define K_ALT_M          306\n"
        "#define K_ALT_N          305\n"
        "#define K_ALT_O          280\n"
        "#define K_ALT_P          281\n"
        "#define K_ALT_Q          272\n"
        "#define K_ALT_R          275\n"
        "#define K_ALT_S          287\n"
        "#define K_ALT_T          276\n"
        "#define K_ALT_U          278\n"
        "#define K_ALT_V          303\n"
        "#define K_ALT_W          273\n"
        "#define K_ALT_X          301\n"
        "#define K_ALT_Y          277\n"
        "#define K_ALT_Z          300\n"
        "#define K_ALT_1          376\n"
        "#define K_ALT_2          377\n"
        "#define K_ALT_3          378\n"
        "#define K_ALT_4          379\n"
        "#define K_ALT_5          380\n"
        "#define K_ALT_6          381\n"
        "#define K_ALT_7          382\n"
        "#define K_ALT_8          383\n"
        "#define K_ALT_9          384\n"
        "#define K_ALT_0          385\n"
        "#define K_F1             28\n"
        "#define K_F2             -1\n"
        "#define K_F3             -2\n"
        "#define K_F4             -3\n"
        "#define K_F5             -4\n"
        "#define K_F6             -5\n"
        "#define K_F7             -6\n"
        "#define K_F8             -7\n"
        "#define K_F9             -8\n"
        "#define K_F10            -9\n"
        "#define K_F11            -40\n"
        "#define K_F12            -41\n"
        "#define K_SH_F1          -10\n"
        "#define K_SH_F2          -11\n"
        "#define K_SH_F3          -12\n"
        "#define K_SH_F4          -13\n"
        "#define K_SH_F5          -14\n"
        "#define K_SH_F6          -15\n"
        "#define K_SH_F7          -16\n"
        "#define K_SH_F8          -17\n"
        "#define K_SH_F9          -18\n"
        "#define K_SH_F10         -19\n"
        "#define K_CTRL_F1        -20\n"
        "#define K_CTRL_F2        -21\n"
        "#define K_CTRL_F3        -22\n"
        "#define K_CTRL_F4        -23\n"
        "#define K_CTRL_F5        -24\n"
        "#define K_CTRL_F6        -25\n"
        "#define K_CTRL_F7        -26\n"
        "#define K_CTRL_F8        -27\n"
        "#define K_CTRL_F9        -28\n"
        "#define K_CTRL_F10       -29\n"
        "#define K_ALT_F1         -30\n"
        "#define K_ALT_F2         -31\n"
        "#define K_ALT_F3         -32\n"
        "#define K_ALT_F4         -33\n"
        "#define K_ALT_F5         -34\n"
        "#define K_ALT_F6         -35\n"
        "#define K_ALT_F7         -36\n"
        "#define K_ALT_F8         -37\n"
        "#define K_ALT_F9         -38\n"
        "#define K_ALT_F10        -39\n"
        "#define K_SH_F11         -42\n"
        "#define K_SH_F12         -43\n"
        "#define K_CTRL_F11       -44\n"
        "#define K_CTRL_F12       -45\n"
        "#define K_ALT_F11        -46\n"
        "#define K_ALT_F12        -47\n"},
    {"box.ch",
        "// Frames for DISPBOX and @ ... BOX, clockwise from the top-left corner.\n"
        "#define B_SINGLE         ( CHR(218) + CHR(196) + CHR(191) + CHR(179) + CHR(217) + CHR(196) + CHR(192) + CHR(179) )\n"
        "#define B_DOUBLE         ( CHR(201) + CHR(205) + CHR(187) + CHR(186) + CHR(188) + CHR(205) + CHR(200) + CHR(186) )\n"
        "#define B_SINGLE_DOUBLE  ( CHR(214) + CHR(196) + CHR(183) + CHR(186) + CHR(189) + CHR(196) + CHR(211) + CHR(186) )\n"
        "#define B_DOUBLE_SINGLE  ( CHR(213) + CHR(205) + CHR(184) + CHR(179) + CHR(190) + CHR(205) + CHR(212) + CHR(179) )\n"},
    {"setcurs.ch",
        "// Cursor shapes for SETCURSOR.\n"
        "#define SC_NONE      0\n"
        "#define SC_NORMAL    1\n"
        "#define SC_INSERT    2\n"
        "#define SC_SPECIAL1  3\n"
        "#define SC_SPECIAL2  4\n"},
    {"common.ch",
        "// Common constants and type tests.\n"
        "#define TRUE   .T.\n"
        "#define FALSE  .F.\n"
        "#define YES    .T.\n"
        "#define NO     .F.\n"
        "#define ISNIL(x)        ((x) == NIL)\n"
        "#define ISARRAY(x)      (VALTYPE(x) == \"A\")\n"
        "#define ISBLOCK(x)      (VALTYPE(x) == \"B\")\n"
        "#define ISCHARACTER(x)  (VALTYPE(x) == \"C\")\n"
        "#define ISDATE(x)       (VALTYPE(x) == \"D\")\n"
        "#define ISLOGICAL(x)    (VALTYPE(x) == \"L\")\n"
        "#define ISNUMBER(x)     (VALTYPE(x) == \"N\")\n"
        "#xcommand DEFAULT <v1> TO <x1> [, <vn> TO <xn>] => "
        "IF <v1> == NIL ; <v1> := <x1> ; END [; IF <vn> == NIL ; <vn> := <xn> ; END]\n"
        "#command UPDATE <v1> IF <condition> TO <v2> => IF <condition> ; <v1> := <v2> ; END\n"},
    {"set.ch", R"ch(// The settings' numbers for SET().
#define _SET_EXACT        1
#define _SET_FIXED        2
#define _SET_DECIMALS     3
#define _SET_DATEFORMAT   4
#define _SET_EPOCH        5
#define _SET_PATH         6
#define _SET_DEFAULT      7
#define _SET_EXCLUSIVE    8
#define _SET_SOFTSEEK     9
#define _SET_UNIQUE       10
#define _SET_DELETED      11
#define _SET_CANCEL       12
#define _SET_DEBUG        13
#define _SET_TYPEAHEAD    14
#define _SET_COLOR        15
#define _SET_CURSOR       16
#define _SET_CONSOLE      17
#define _SET_ALTERNATE    18
#define _SET_ALTFILE      19
#define _SET_DEVICE       20
#define _SET_EXTRA        21
#define _SET_EXTRAFILE    22
#define _SET_PRINTER      23
#define _SET_PRINTFILE    24
#define _SET_MARGIN       25
#define _SET_BELL         26
#define _SET_CONFIRM      27
#define _SET_ESCAPE       28
#define _SET_INSERT       29
#define _SET_EXIT         30
#define _SET_INTENSITY    31
#define _SET_SCOREBOARD   32
#define _SET_DELIMITERS   33
#define _SET_DELIMCHARS   34
#define _SET_WRAP         35
#define _SET_MESSAGE      36
#define _SET_MCENTER      37
#define _SET_SCROLLBREAK  38
#define _SET_COUNT        38
#define _SET_DEFINED
)ch"},
    {"error.ch", R"ch(// Severities and generic codes of error objects.
#define ES_WHOCARES       0
#define ES_WARNING        1
#define ES_ERROR          2
#define ES_CATASTROPHIC   3
#define EG_ARG            1
#define EG_BOUND          2
#define EG_STROVERFLOW    3
#define EG_NUMOVERFLOW    4
#define EG_ZERODIV        5
#define EG_NUMERR         6
#define EG_SYNTAX         7
#define EG_COMPLEXITY     8
#define EG_MEM            11
#define EG_NOFUNC         12
#define EG_NOMETHOD       13
#define EG_NOVAR          14
#define EG_NOALIAS        15
#define EG_NOVARMETHOD    16
#define EG_BADALIAS       17
#define EG_DUPALIAS       18
#define EG_CREATE         20
#define EG_OPEN           21
#define EG_CLOSE          22
#define EG_READ           23
#define EG_WRITE          24
#define EG_PRINT          25
#define EG_UNSUPPORTED    30
#define EG_LIMIT          31
#define EG_CORRUPTION     32
#define EG_DATATYPE       33
#define EG_DATAWIDTH      34
#define EG_NOTABLE        35
#define EG_NOORDER        36
#define EG_SHARED         37
#define EG_UNLOCKED       38
#define EG_READONLY       39
#define EG_APPENDLOCK     40
#define EG_LOCK           41
)ch"},
    {"getexit.ch", R"ch(// How a GET was left (exitState).
#define GE_NOEXIT   0
#define GE_UP       1
#define GE_DOWN     2
#define GE_TOP      3
#define GE_BOTTOM   4
#define GE_ENTER    5
#define GE_WRITE    6
#define GE_ESCAPE   7
#define GE_WHEN     8
)ch"},
    {"fileio.ch", R"ch(// The low-level file functions' modes.
#define FS_SET          0
#define FS_RELATIVE     1
#define FS_END          2
#define FO_READ         0
#define FO_WRITE        1
#define FO_READWRITE    2
#define FO_COMPAT       0
#define FO_EXCLUSIVE    16
#define FO_DENYWRITE    32
#define FO_DENYREAD     48
#define FO_DENYNONE     64
#define FO_SHARED       64
#define FC_NORMAL       0
#define FC_READONLY     1
#define FC_HIDDEN       2
#define FC_SYSTEM       4
#define F_ERROR         (-1)
)ch"},
    {"directry.ch", R"ch(// The columns of DIRECTORY()'s rows.
#define F_NAME   1
#define F_SIZE   2
#define F_DATE   3
#define F_TIME   4
#define F_ATTR   5
#define F_LEN    5
)ch"},
    {"achoice.ch", R"ch(// ACHOICE's user function: its modes and answers.
#define AC_IDLE        0
#define AC_HITTOP      1
#define AC_HITBOTTOM   2
#define AC_EXCEPT      3
#define AC_NOITEM      4
#define AC_ABORT       0
#define AC_SELECT      1
#define AC_CONT        2
#define AC_GOTO        3
)ch"},
    {"memoedit.ch", R"ch(// MEMOEDIT's user function: its modes and answers.
#define ME_IDLE          0
#define ME_UNKEY         1
#define ME_UNKEYX        2
#define ME_INIT          3
#define ME_DEFAULT       0
#define ME_IGNORE        32
#define ME_DATA          33
#define ME_TOGGLEWRAP    34
#define ME_TOGGLESCROLL  35
#define ME_WORDRIGHT     100
#define ME_BOTTOMRIGHT   101
)ch"},
    {"dbedit.ch", R"ch(// DBEDIT's user function: its modes and answers.
#define DE_IDLE        0
#define DE_HITTOP      1
#define DE_HITBOTTOM   2
#define DE_EMPTY       3
#define DE_EXCEPT      4
#define DE_ABORT       0
#define DE_CONT        1
#define DE_REFRESH     2
)ch"},
    {"dbstruct.ch", R"ch(// The columns of DBSTRUCT()'s rows.
#define DBS_NAME   1
#define DBS_TYPE   2
#define DBS_LEN    3
#define DBS_DEC    4
#define DBS_ALEN   4
)ch"},
    {"color.ch", R"ch(// The colours of a colour setting, for COLORSELECT().
#define CLR_STANDARD     0
#define CLR_ENHANCED     1
#define CLR_BORDER       2
#define CLR_BACKGROUND   3
#define CLR_UNSELECTED   4
)ch"},
    {"simpleio.ch", R"ch(// The console commands on the standard output instead of the screen.
#command ? [<list,...>]   => OutStd( Chr( 13 ) + Chr( 10 ) [, <list>] )
#command ?? [<list,...>]  => OutStd( <list> )
)ch"},
    {"dbinfo.ch", R"ch(// The questions the later DBINFO(), DBORDERINFO() and DBRECORDINFO()
// functions take: the numbers programs name. This host has the work area
// functions of the 5.2 dialect, not those three; a program that only
// includes the header (for the names) compiles and runs.
// Of the table.
#define DBI_ISDBF            1
#define DBI_CANPUTREC        2
#define DBI_GETHEADERSIZE    3
#define DBI_LASTUPDATE       4
#define DBI_GETDELIMITER     5
#define DBI_SETDELIMITER     6
#define DBI_GETRECSIZE       7
#define DBI_GETLOCKARRAY     8
#define DBI_TABLEEXT         9
#define DBI_FULLPATH        10
#define DBI_ISFLOCK         20
#define DBI_CHILDCOUNT      22
#define DBI_FILEHANDLE      23
#define DBI_BOF             26
#define DBI_EOF             27
#define DBI_DBFILTER        28
#define DBI_FOUND           29
#define DBI_FCOUNT          30
#define DBI_LOCKCOUNT       31
#define DBI_VALIDBUFFER     32
#define DBI_ALIAS           33
#define DBI_GETSCOPE        34
#define DBI_LOCKOFFSET      35
#define DBI_SHARED          36
#define DBI_MEMOEXT         37
#define DBI_MEMOHANDLE      38
#define DBI_MEMOBLOCKSIZE   39
#define DBI_DB_VERSION     101
#define DBI_RDD_VERSION    102
#define DBI_USER          1000
// Of an order (an index).
#define DBOI_CONDITION       1
#define DBOI_EXPRESSION      2
#define DBOI_POSITION        3
#define DBOI_RECNO           4
#define DBOI_NAME            5
#define DBOI_NUMBER          6
#define DBOI_BAGNAME         7
#define DBOI_BAGEXT          8
#define DBOI_INDEXEXT        DBOI_BAGEXT
#define DBOI_INDEXNAME       DBOI_BAGNAME
#define DBOI_ORDERCOUNT      9
#define DBOI_FILEHANDLE     10
#define DBOI_ISCOND         11
#define DBOI_ISDESC         12
#define DBOI_UNIQUE         13
// Of a record.
#define DBRI_DELETED         1
#define DBRI_LOCKED          2
#define DBRI_RECSIZE         3
#define DBRI_RECNO           4
#define DBRI_UPDATED         5
)ch"},
    {"std.ch", std_ch_text},
    {"dbcmd.ch", db_ch_text},
};

}  // namespace

const char* standard_header(const std::string& name)
{
    std::string key = ascii_lower(name);
    for (const Header& h : headers)
        if (key == h.name)
            return h.text;
    return nullptr;
}

}  // namespace dosgfx::lang
