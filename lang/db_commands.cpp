// The text of dbcmd.ch: the database commands, which std.ch includes so that
// every program has them. Written from the language's documented command
// syntax; each becomes calls of the work areas' functions. Where a command
// has several forms, the more particular one comes later (it is tried
// first).
namespace dosgfx::lang {

extern const char db_ch_text[];
const char db_ch_text[] = R"ch(// Work areas.
#command SELECT <f>([<list,...>])       => dbSelectArea( <f>( <list> ) )
#command SELECT <whatever>              => dbSelectArea( <(whatever)> )
#command USE                            => dbCloseArea()
#command USE <(db)> [VIA <rdd>] [ALIAS <a>] [<new: NEW>] [<ex: EXCLUSIVE>] [<sh: SHARED>] [<ro: READONLY>] ;
             [INDEX <(index1)> [, <(indexn)>]] ;
      => dbUseArea( <.new.>, <rdd>, <(db)>, <(a)>, IIF( <.sh.> .OR. <.ex.>, !<.ex.>, NIL ), <.ro.> ) ;
         [; dbSetIndex( <(index1)> )] [; dbSetIndex( <(indexn)> )]
#command CLOSE                          => dbCloseArea()
#command CLOSE DATABASES                => dbCloseAll()
#command CLOSE ALL                      => dbCloseAll()
#command CLOSE INDEXES                  => dbClearIndex()
#command COMMIT                         => dbCommitAll()
#command UNLOCK                         => dbUnlock()
#command UNLOCK ALL                     => dbUnlockAll()

// Moving.
#command GO <n>                         => dbGoto( <n> )
#command GOTO <n>                       => dbGoto( <n> )
#command GO TOP                         => dbGoTop()
#command GOTO TOP                       => dbGoTop()
#command GO BOTTOM                      => dbGoBottom()
#command GOTO BOTTOM                    => dbGoBottom()
#command SKIP                           => dbSkip( 1 )
#command SKIP <n>                       => dbSkip( <n> )
#command SKIP ALIAS <a>                 => <a>->( dbSkip( 1 ) )
#command SKIP <n> ALIAS <a>             => <a>->( dbSkip( <n> ) )
#command SEEK <key> [<soft: SOFTSEEK>]  => dbSeek( <key>, IIF( <.soft.>, .T., NIL ) )
#command LOCATE [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbLocate( <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command CONTINUE                       => __dbContinue()

// Listing.
#command LIST [<v,...>] [<off: OFF>] [<prn: TO PRINTER>] [TO FILE <(f)>] ;
             [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbList( <.off.>, { <{v}> }, .T., <{for}>, <{while}>, <next>, <rec>, <.rest.>, <.prn.>, <(f)> )
#command DISPLAY [<v,...>] [<off: OFF>] [<prn: TO PRINTER>] [TO FILE <(f)>] ;
             [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [<all: ALL>] ;
      => __dbList( <.off.>, { <{v}> }, <.all.>, <{for}>, <{while}>, <next>, <rec>, <.rest.>, <.prn.>, <(f)> )

// Records.
#command APPEND BLANK                   => dbAppend()
#command PACK                           => __dbPack()
#command ZAP                            => __dbZap()
#command DELETE [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => DBEval( {|| dbDelete()}, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command DELETE                         => dbDelete()
#command RECALL [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => DBEval( {|| dbRecall()}, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command RECALL                         => dbRecall()
#command REPLACE [<f1> WITH <x1> [, <fn> WITH <xn>]] ;
             [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => DBEval( {|| _FIELD-><f1> := <x1> [, _FIELD-><fn> := <xn>]}, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command REPLACE <f1> WITH <v1> [, <fn> WITH <vn>] ;
      => _FIELD-><f1> := <v1> [; _FIELD-><fn> := <vn>]

// Counting and adding up.
#command COUNT [TO <var>] [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => <var> := 0 ; DBEval( {|| <var> := <var> + 1}, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command SUM [<x1> [, <xn>] TO <v1> [, <vn>]] [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => <v1> := [<vn> := ] 0 ; ;
         DBEval( {|| <v1> := <v1> + <x1> [, <vn> := <vn> + <xn>]}, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command AVERAGE [<x1> [, <xn>] TO <v1> [, <vn>]] [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => M->__Avg := <v1> := [<vn> := ] 0 ; ;
         DBEval( {|| M->__Avg := M->__Avg + 1, <v1> := <v1> + <x1> [, <vn> := <vn> + <xn>]}, <{for}>, <{while}>, <next>, <rec>, <.rest.> ) ; ;
         <v1> := <v1> / M->__Avg [; <vn> := <vn> / M->__Avg]

// Indexes, filters, relations.
#command INDEX ON <key> TO <(file)> [FOR <for>] [<u: UNIQUE>] [<d: DESCENDING>] ;
      => dbCreateIndex( <(file)>, <"key">, <{key}>, IIF( <.u.>, .T., NIL ), <"for">, <{for}>, <.d.> )
#command REINDEX                        => dbReindex()
#command SET INDEX TO [<(index1)> [, <(indexn)>]] [<add: ADDITIVE>] ;
      => IIF( !<.add.>, dbClearIndex(), NIL ) [; dbSetIndex( <(index1)> )] [; dbSetIndex( <(indexn)> )]
#command SET ORDER TO <n>               => dbSetOrder( <n> )
#command SET ORDER TO                   => dbSetOrder( 0 )
#command SET FILTER TO                  => dbClearFilter()
#command SET FILTER TO <xpr>            => dbSetFilter( <{xpr}>, <"xpr"> )
#command SET RELATION TO                => dbClearRel()
#command SET RELATION [<add: ADDITIVE>] [TO <key1> INTO <(alias1)> [, [TO] <keyn> INTO <(aliasn)>]] ;
      => IIF( !<.add.>, dbClearRel(), NIL ) ;
         ; dbSetRelation( <(alias1)>, <{key1}>, <"key1"> ) [; dbSetRelation( <(aliasn)>, <{keyn}>, <"keyn"> )]

// Structures and copies.
#command COPY STRUCTURE [TO <(file)>] [FIELDS <fields,...>] => __dbCopyStruct( <(file)>, { <(fields)> } )
#command COPY STRUCTURE EXTENDED [TO <(file)>] => __dbCopyXStruct( <(file)> )
#command COPY TO <(file)> STRUCTURE EXTENDED => __dbCopyXStruct( <(file)> )
#command CREATE <(file1)> FROM <(file2)> [VIA <rdd>] [ALIAS <a>] [<new: NEW>] ;
      => __dbCreate( <(file1)>, <(file2)>, <rdd>, <.new.>, <(a)> )
// SDF and DELIMITED stand anywhere among the clauses; the plainest form
// is tried first.
#command COPY [TO <(file)>] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] [DELIMITED [WITH <*delim*>]] ;
      => __dbDelim( .T., <(file)>, <(delim)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command COPY [TO <(file)>] [SDF] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbSDF( .T., <(file)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command COPY [TO <(file)>] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbCopy( <(file)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command APPEND [FROM <(file)>] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] [DELIMITED [WITH <*delim*>]] ;
      => __dbDelim( .F., <(file)>, <(delim)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command APPEND [FROM <(file)>] [SDF] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbSDF( .F., <(file)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command APPEND [FROM <(file)>] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbApp( <(file)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command SORT [TO <(file)>] [ON <fields,...>] [FOR <for>] [WHILE <while>] [NEXT <next>] ;
             [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbSort( <(file)>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
#command TOTAL [TO <(file)>] [ON <key>] [FIELDS <fields,...>] [FOR <for>] [WHILE <while>] ;
             [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __dbTotal( <(file)>, <{key}>, { <(fields)> }, <{for}>, <{while}>, <next>, <rec>, <.rest.> )
// Reports and labels from .FRM and .LBL files.
#command REPORT FORM <frm> [HEADING <heading>] [<plain: PLAIN>] [<noeject: NOEJECT>] [<summary: SUMMARY>] ;
             [<noconsole: NOCONSOLE>] [<print: TO PRINTER>] [TO FILE <(file)>] [FOR <for>] [WHILE <while>] ;
             [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __ReportForm( <(frm)>, <.print.>, <(file)>, <.noconsole.>, <{for}>, <{while}>, <next>, <rec>, ;
                       <.rest.>, <.plain.>, <heading>, <.noeject.>, <.summary.> )
#command LABEL FORM <lbl> [<sample: SAMPLE>] [<noconsole: NOCONSOLE>] [<print: TO PRINTER>] [TO FILE <(file)>] ;
             [FOR <for>] [WHILE <while>] [NEXT <next>] [RECORD <rec>] [<rest: REST>] [ALL] ;
      => __LabelForm( <(lbl)>, <.print.>, <(file)>, <.noconsole.>, <{for}>, <{while}>, <next>, <rec>, ;
                      <.rest.>, <.sample.> )
#command UPDATE [FROM <(alias)>] [ON <key>] [<rand: RANDOM>] [REPLACE <f1> WITH <x1> [, <fn> WITH <xn>]] ;
      => __dbUpdate( <(alias)>, <{key}>, <.rand.>, {|| _FIELD-><f1> := <x1> [, _FIELD-><fn> := <xn>]} )
)ch";

}  // namespace dosgfx::lang
