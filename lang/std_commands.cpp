// The text of std.ch, the standard commands every program starts with.
namespace dosgfx::lang {

extern const char std_ch_text[];
const char std_ch_text[] = R"ch(// The standard commands every program gets, written from the language's
// documented command syntax. Each becomes calls of functions (or other
// statements); a program's own #command of the same words is tried first.
// The numbers in SET are those of set.ch.

// The console.
#command ? [<list,...>]                 => QOut( <list> )
#command ?? [<list,...>]                => QQOut( <list> )
#command EJECT                          => __Eject()

// The screen.
#command CLS                            => Scroll() ; SetPos( 0, 0 )
#command CLEAR SCREEN                   => CLS
#command CLEAR                          => CLEAR SCREEN
#command @ <row>, <col>                 => Scroll( <row>, <col>, <row>, MaxCol() ) ; SetPos( <row>, <col> )
#command @ <top>, <left> CLEAR [TO <bottom>, <right>] ;
                                        => Scroll( <top>, <left> [, <bottom>, <right>] ) ; SetPos( <top>, <left> )
#command @ <top>, <left>, <bottom>, <right> BOX <frame> [COLOR <color>] ;
                                        => DispBox( <top>, <left>, <bottom>, <right>, <frame> [, <color>] )
#command @ <top>, <left> TO <bottom>, <right> [COLOR <color>] ;
                                        => DispBox( <top>, <left>, <bottom>, <right>, 1 [, <color>] )
#command @ <top>, <left> TO <bottom>, <right> DOUBLE [COLOR <color>] ;
                                        => DispBox( <top>, <left>, <bottom>, <right>, 2 [, <color>] )
#command @ <row>, <col> SAY <value> [PICTURE <picture>] [COLOR <color>] ;
                                        => DevPos( <row>, <col> ) ; DevOutPict( <value>, <picture> [, <color>] )
#command @ <row>, <col> SAY <value> [COLOR <color>] ;
                                        => DevPos( <row>, <col> ) ; DevOut( <value> [, <color>] )
#command SAVE SCREEN                    => __XSaveScreen()
#command RESTORE SCREEN                 => __XRestScreen()
#command @ <row>, <col> PROMPT <prompt> [MESSAGE <message>] ;
                                        => __AtPrompt( <row>, <col>, <prompt> , <message> )
#command MENU TO <var>                  => <var> := __MenuTo( {|_1| iif( PCount() == 0, <var>, <var> := _1 )}, #<var> )
#command @ <row>, <col> GET <var> [PICTURE <picture>] [VALID <valid>] [WHEN <when>] [COLOR <color>] [SEND <msg>] ;
                                        => SetPos( <row>, <col> ) ; AAdd( GetList, __Get( {|_1| iif( PCount() == 0, <var>, <var> := _1 )}, <(var)>, <picture>, <{valid}>, <{when}> ) ) [; ATail( GetList ):colorSpec := <color>] [; ATail( GetList ):<msg>] ; ATail( GetList ):display()
#command @ <row>, <col> GET <var> [PICTURE <picture>] RANGE <low>, <high> [WHEN <when>] [COLOR <color>] [SEND <msg>] ;
                                        => SetPos( <row>, <col> ) ; AAdd( GetList, __Get( {|_1| iif( PCount() == 0, <var>, <var> := _1 )}, <(var)>, <picture>, {|_1| RangeCheck( _1,, <low>, <high> )}, <{when}> ) ) [; ATail( GetList ):colorSpec := <color>] [; ATail( GetList ):<msg>] ; ATail( GetList ):display()
#command @ <row>, <col> SAY <say> [<sayclauses,...>] GET <var> [<getclauses,...>] ;
                                        => @ <row>, <col> SAY <say> [<sayclauses>] ; @ Row(), Col() + 1 GET <var> [<getclauses>]
#command READ SAVE                      => ReadModal( GetList )
#command READ                           => ReadModal( GetList ) ; GetList := {}
#command CLEAR GETS                     => ReadKill( .T. ) ; GetList := {}
#command CLEAR ALL                      => dbCloseAll() ; __MClear() ; ReadKill( .T. ) ; GetList := {} ; ;
                                           Set( 18, "OFF" ) ; Set( 19, "" )
#command SAVE SCREEN TO <var>           => <var> := SaveScreen( 0, 0, MaxRow(), MaxCol() )
#command RESTORE SCREEN FROM <screen>   => RestScreen( 0, 0, MaxRow(), MaxCol(), <screen> )

// Keys.
#command KEYBOARD <text>                => __Keyboard( <text> )
#command CLEAR TYPEAHEAD                => __Keyboard()
#command WAIT [<prompt>] [TO <var>]     => [<var> := ] __Wait( <prompt> )
#command ACCEPT [<prompt>] TO <var>     => <var> := __Accept( <prompt> )
#command INPUT [<prompt>] TO <var> ;
    => IF ( !Empty( __Accept( <prompt> ) ) ) ; <var> := &( __AcceptStr() ) ; END

// Memory variables.
#command STORE <value> TO <var> [, <varN>] => <var> := [ <varN> := ] <value>
#command DECLARE <*decl*>               => PRIVATE <decl>
#command DIMENSION <*decl*>             => PRIVATE <decl>
#command RELEASE <vars,...>             => __MXRelease( <"vars"> )
#command RELEASE ALL                    => __MRelease( "*", .T. )
#command RELEASE ALL LIKE <skel>        => __MRelease( #<skel>, .T. )
#command RELEASE ALL EXCEPT <skel>      => __MRelease( #<skel>, .F. )
#command CLEAR MEMORY                   => __MClear()
#command SAVE TO <(file)> [ALL]         => __MSave( <(file)>, "*", .T. )
#command SAVE TO <(file)> ALL LIKE <skel> => __MSave( <(file)>, #<skel>, .T. )
#command SAVE TO <(file)> ALL EXCEPT <skel> => __MSave( <(file)>, #<skel>, .F. )
#command SAVE ALL LIKE <skel> TO <(file)> => __MSave( <(file)>, #<skel>, .T. )
#command SAVE ALL EXCEPT <skel> TO <(file)> => __MSave( <(file)>, #<skel>, .F. )
#command RESTORE FROM <(file)> [<add: ADDITIVE>] => __MRestore( <(file)>, <.add.> )
#xcommand DEFAULT <var> TO <value> [, <varN> TO <valueN>] ;
    => IF <var> == NIL ; <var> := <value> ; END [; IF <varN> == NIL ; <varN> := <valueN> ; END]

// The program.
#command QUIT                           => __Quit()
#command CANCEL                         => __Quit()
#command RUN <*command*>                => __Run( #<command> )
#command ! <*command*>                  => RUN <command>

// Files on drive C:.
#command ERASE <(file)>                 => FErase( <(file)> )
#command DELETE FILE <(file)>           => FErase( <(file)> )
#command RENAME <(old)> TO <(new)>      => FRename( <(old)>, <(new)> )
#command COPY FILE <(from)> TO <(to)>   => __CopyFile( <(from)>, <(to)> )
#command TYPE <(file)> [<print: TO PRINTER>] [TO FILE <(to)>] ;
                                        => __TypeFile( <(file)>, <.print.> ) [; COPY FILE <(file)> TO <(to)>]
#command DIR [<(skel)>]                 => __Dir( <(skel)> )

// SET: each setting through SET() by its number; ON and OFF as text, or a
// logical value in parentheses.
#command SET EXACT <x:ON,OFF,&>         => Set( 1, <(x)> )
#command SET EXACT (<x>)                => Set( 1, <x> )
#command SET FIXED <x:ON,OFF,&>         => Set( 2, <(x)> )
#command SET FIXED (<x>)                => Set( 2, <x> )
#command SET DECIMALS TO <n>            => Set( 3, <n> )
#command SET DECIMALS TO                => Set( 3, 0 )
#command SET DATE FORMAT [TO] <format>  => Set( 4, <format> )
#command SET DATE [TO] AMERICAN         => Set( 4, IIF( __SetCentury(), "mm/dd/yyyy", "mm/dd/yy" ) )
#command SET DATE [TO] USA              => Set( 4, IIF( __SetCentury(), "mm-dd-yyyy", "mm-dd-yy" ) )
#command SET DATE [TO] ANSI             => Set( 4, IIF( __SetCentury(), "yyyy.mm.dd", "yy.mm.dd" ) )
#command SET DATE [TO] BRITISH          => Set( 4, IIF( __SetCentury(), "dd/mm/yyyy", "dd/mm/yy" ) )
#command SET DATE [TO] FRENCH           => Set( 4, IIF( __SetCentury(), "dd/mm/yyyy", "dd/mm/yy" ) )
#command SET DATE [TO] GERMAN           => Set( 4, IIF( __SetCentury(), "dd.mm.yyyy", "dd.mm.yy" ) )
#command SET DATE [TO] ITALIAN          => Set( 4, IIF( __SetCentury(), "dd-mm-yyyy", "dd-mm-yy" ) )
#command SET DATE [TO] JAPANESE         => Set( 4, IIF( __SetCentury(), "yyyy/mm/dd", "yy/mm/dd" ) )
#command SET CENTURY <x:ON,OFF,&>       => __SetCentury( <(x)> )
#command SET CENTURY (<x>)              => __SetCentury( <x> )
#command SET EPOCH TO <year>            => Set( 5, <year> )
#command SET PATH TO [<*path*>]         => Set( 6, #<path> )
#command SET DEFAULT TO <(path)>        => Set( 7, <(path)> )
#command SET DEFAULT TO                 => Set( 7, "" )
#command SET EXCLUSIVE <x:ON,OFF,&>     => Set( 8, <(x)> )
#command SET EXCLUSIVE (<x>)            => Set( 8, <x> )
#command SET SOFTSEEK <x:ON,OFF,&>      => Set( 9, <(x)> )
#command SET SOFTSEEK (<x>)             => Set( 9, <x> )
#command SET UNIQUE <x:ON,OFF,&>        => Set( 10, <(x)> )
#command SET UNIQUE (<x>)               => Set( 10, <x> )
#command SET DELETED <x:ON,OFF,&>       => Set( 11, <(x)> )
#command SET DELETED (<x>)              => Set( 11, <x> )
#command SET TYPEAHEAD TO <n>           => Set( 14, <n> )
#command SET COLOR TO [<*colours*>]     => SetColor( #<colours> )
#command SET COLOR TO ( <colours> )     => SetColor( <colours> )
#command SET COLOUR TO [<*colours*>]    => SET COLOR TO <colours>
#command SET CURSOR <x:ON,OFF,&>        => SetCursor( IIF( Upper( <(x)> ) == "ON", 1, 0 ) )
#command SET CURSOR (<x>)               => SetCursor( IIF( <x>, 1, 0 ) )
#command SET CONSOLE <x:ON,OFF,&>       => Set( 17, <(x)> )
#command SET CONSOLE (<x>)              => Set( 17, <x> )
#command SET ALTERNATE <x:ON,OFF,&>     => Set( 18, <(x)> )
#command SET ALTERNATE (<x>)            => Set( 18, <x> )
#command SET ALTERNATE TO               => Set( 19, "" )
#command SET ALTERNATE TO <(file)> [<add: ADDITIVE>] => Set( 19, <(file)>, <.add.> )
#command SET DEVICE TO SCREEN           => Set( 20, "SCREEN" )
#command SET DEVICE TO PRINTER          => Set( 20, "PRINTER" )
#command SET DEVICE TO (<x>)            => Set( 20, <x> )
#command SET PRINTER <x:ON,OFF,&>       => Set( 23, <(x)> )
#command SET PRINTER (<x>)              => Set( 23, <x> )
#command SET PRINTER TO                 => Set( 24, "" )
#command SET PRINTER TO <(file)> [<add: ADDITIVE>] => Set( 24, <(file)>, <.add.> )
#command SET MARGIN TO <n>              => Set( 25, <n> )
#command SET MARGIN TO                  => Set( 25, 0 )
#command SET BELL <x:ON,OFF,&>          => Set( 26, <(x)> )
#command SET BELL (<x>)                 => Set( 26, <x> )
#command SET CONFIRM <x:ON,OFF,&>       => Set( 27, <(x)> )
#command SET CONFIRM (<x>)              => Set( 27, <x> )
#command SET ESCAPE <x:ON,OFF,&>        => Set( 28, <(x)> )
#command SET ESCAPE (<x>)               => Set( 28, <x> )
#command SET INTENSITY <x:ON,OFF,&>     => Set( 31, <(x)> )
#command SET INTENSITY (<x>)            => Set( 31, <x> )
#command SET SCOREBOARD <x:ON,OFF,&>    => Set( 32, <(x)> )
#command SET SCOREBOARD (<x>)           => Set( 32, <x> )
#command SET DELIMITERS <x:ON,OFF,&>    => Set( 33, <(x)> )
#command SET DELIMITERS (<x>)           => Set( 33, <x> )
#command SET DELIMITERS TO <chars>      => Set( 34, <chars> )
#command SET DELIMITERS TO DEFAULT      => Set( 34, "::" )
#command SET DELIMITERS TO              => Set( 34, "::" )
#command SET WRAP <x:ON,OFF,&>          => Set( 35, <(x)> )
#command SET WRAP (<x>)                 => Set( 35, <x> )
#command SET MESSAGE TO <n> [<center: CENTER, CENTRE>] => Set( 36, <n> ) ; Set( 37, <.center.> )
#command SET MESSAGE TO                 => Set( 36, 0 ) ; Set( 37, .F. )
#command SET KEY <n> [TO]               => SetKey( <n>, NIL )
#command SET KEY <n> TO <proc>          => SetKey( <n>, {|p, l, v| <proc>( p, l, v )} )
#command SET KEY <n> TO <proc>( [<list,...>] ) => SET KEY <n> TO <proc>
// Function keys 1 to 40: F1 to F10, then with Shift, Ctrl and Alt; the text
// is typed when the key is pressed, a ';' in it as Enter.
#command SET FUNCTION <n> [TO]          => SetKey( IIF( <n> == 1, 28, 1 - <n> ), NIL )
#command SET FUNCTION <n> [TO] <text>   => SetKey( IIF( <n> == 1, 28, 1 - <n> ), ;
                                                   {|| __Keyboard( StrTran( <text>, ";", Chr( 13 ) ) )} )

// Settings of the older dialects that change nothing here, and the
// procedure files of a program (every file of a program is given to run or
// check): accepted and dropped.
#command SET ECHO <*x*>                 =>
#command SET HEADING <*x*>              =>
#command SET MENU <*x*>                 =>
#command SET STATUS <*x*>               =>
#command SET STEP <*x*>                 =>
#command SET SAFETY <*x*>               =>
#command SET TALK <*x*>                 =>
#command SET PROCEDURE TO [<*file*>]    =>
// CLOSE with an alias closes that area; every other CLOSE is tried before it.
#command CLOSE <a>                      => <a>->( dbCloseArea() )
#command CLOSE PROCEDURE                =>
#command CLOSE ALTERNATE                => Set( 19, "" )

// The database commands.
#include "dbcmd.ch"
)ch";

}  // namespace dosgfx::lang
