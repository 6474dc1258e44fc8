// The error system's table: each standard function's argument error and
// each operator's, with Clipper's codes, operation, arguments and flags
// (a function that answers odd arguments with a value says "answers");
// then the block's value in place of each result, in a condition too,
// and an open error and an undefined variable tried again while the block
// says .T.
// As 5.2 has them: ALLTRIM and ASIZE answer odd arguments (later versions
// raise errors), STRZERO and AFILL raise the errors of STR and AEVAL they
// are made of, a date plus a date is an error, .AND. and .OR. have their
// own codes and may be substituted; no array error may be substituted.
PROCEDURE Main
   LOCAL aCases := {}, i, x, n := 5, c := "s", d := CTOD("01/02/93"), l := .T., nTries := 0, aStr := {"s"}
   AADD(aCases, {"ABS('a')", {|| ABS('a')}})
   AADD(aCases, {"INT('a')", {|| INT('a')}})
   AADD(aCases, {"MIN(1,'a')", {|| MIN(1,'a')}})
   AADD(aCases, {"MAX(1,'a')", {|| MAX(1,'a')}})
   AADD(aCases, {"ROUND('a',1)", {|| ROUND('a',1)}})
   AADD(aCases, {"LOG('a')", {|| LOG('a')}})
   AADD(aCases, {"EXP('a')", {|| EXP('a')}})
   AADD(aCases, {"SQRT('a')", {|| SQRT('a')}})
   AADD(aCases, {"VAL(1)", {|| VAL(1)}})
   AADD(aCases, {"STR('a')", {|| STR('a')}})
   AADD(aCases, {"STRZERO('a')", {|| STRZERO('a')}})
   AADD(aCases, {"TRIM(1)", {|| TRIM(1)}})
   AADD(aCases, {"RTRIM(1)", {|| RTRIM(1)}})
   AADD(aCases, {"LTRIM(1)", {|| LTRIM(1)}})
   AADD(aCases, {"UPPER(1)", {|| UPPER(1)}})
   AADD(aCases, {"LOWER(1)", {|| LOWER(1)}})
   AADD(aCases, {"CHR('a')", {|| CHR('a')}})
   AADD(aCases, {"SPACE('a')", {|| SPACE('a')}})
   AADD(aCases, {"REPLICATE(1,2)", {|| REPLICATE(1,2)}})
   AADD(aCases, {"ASC(1)", {|| ASC(1)}})
   AADD(aCases, {"AT(1,'a')", {|| AT(1,'a')}})
   AADD(aCases, {"SUBSTR(1,2)", {|| SUBSTR(1,2)}})
   AADD(aCases, {"LEN(5)", {|| LEN(5)}})
   AADD(aCases, {"YEAR(1)", {|| YEAR(1)}})
   AADD(aCases, {"MONTH(1)", {|| MONTH(1)}})
   AADD(aCases, {"DAY(1)", {|| DAY(1)}})
   AADD(aCases, {"DOW(1)", {|| DOW(1)}})
   AADD(aCases, {"CMONTH(1)", {|| CMONTH(1)}})
   AADD(aCases, {"CDOW(1)", {|| CDOW(1)}})
   AADD(aCases, {"DTOC(1)", {|| DTOC(1)}})
   AADD(aCases, {"CTOD(1)", {|| CTOD(1)}})
   AADD(aCases, {"DTOS(1)", {|| DTOS(1)}})
   AADD(aCases, {"TYPE(1)", {|| TYPE(1)}})
   AADD(aCases, {"TRANSFORM({},'9')", {|| TRANSFORM({},'9')}})
   AADD(aCases, {"AADD(1,2)", {|| AADD(1,2)}})
   AADD(aCases, {"LEFT(1,2)", {|| LEFT(1,2)}})
   AADD(aCases, {"STRTRAN(1,'a')", {|| STRTRAN(1,'a')}})
   AADD(aCases, {"MOD('a',1)", {|| MOD('a',1)}})
   AADD(aCases, {"AEVAL(1,2)", {|| AEVAL(1,2)}})
   AADD(aCases, {"AFILL(1,2)", {|| AFILL(1,2)}})
   AADD(aCases, {"FOPEN(1)", {|| FOPEN(1)}})
   AADD(aCases, {"EVAL(1)", {|| EVAL(1)}})
   AADD(aCases, {"ALLTRIM(1)", {|| ALLTRIM(1)}})
   AADD(aCases, {"ASIZE(1,2)", {|| ASIZE(1,2)}})
   AADD(aCases, {"FCREATE(1)", {|| FCREATE(1)}})
   AADD(aCases, {"FCLOSE('a')", {|| FCLOSE('a')}})
   AADD(aCases, {"FWRITE(1)", {|| FWRITE(1)}})
   AADD(aCases, {"SETKEY('a')", {|| SETKEY('a')}})
   AADD(aCases, {"n + c", {|| n + c}})
   AADD(aCases, {"c - n", {|| c - n}})
   AADD(aCases, {"n * c", {|| n * c}})
   AADD(aCases, {"c / n", {|| c / n}})
   AADD(aCases, {"c % n", {|| c % n}})
   AADD(aCases, {"c ^ n", {|| c ^ n}})
   AADD(aCases, {"n ** l", {|| n ** l}})
   AADD(aCases, {"n == c", {|| n == c}})
   AADD(aCases, {"n = c", {|| n = c}})
   AADD(aCases, {"n != c", {|| n != c}})
   AADD(aCases, {"n < c", {|| n < c}})
   AADD(aCases, {"n <= c", {|| n <= c}})
   AADD(aCases, {"n > c", {|| n > c}})
   AADD(aCases, {"n >= c", {|| n >= c}})
   AADD(aCases, {"n $ c", {|| n $ c}})
   AADD(aCases, {"-c", {|| -c}})
   AADD(aCases, {".NOT. n", {|| .NOT. n}})
   AADD(aCases, {"n .AND. l", {|| n .AND. l}})
   AADD(aCases, {"n .OR. l", {|| n .OR. l}})
   AADD(aCases, {"d + d", {|| d + d}})
   AADD(aCases, {"l + l", {|| l + l}})
   AADD(aCases, {"n / 0", {|| n / 0}})
   AADD(aCases, {"n % 0", {|| n % 0}})
   AADD(aCases, {"c++", {|| c++}})
   AADD(aCases, {"--c", {|| --c}})
   AADD(aCases, {"a[1]++", {|| aStr[1]++}})
   AADD(aCases, {"c += 1", {|| c += 1}})
   AADD(aCases, {"aStr[3]", {|| aStr[3]}})
   AADD(aCases, {"n[1]", {|| n[1]}})
   AADD(aCases, {"aStr['x']", {|| aStr['x']}})
   AADD(aCases, {"aStr[3] := 1", {|| aStr[3] := 1}})
   AADD(aCases, {"n[1] := 1", {|| n[1] := 1}})
   AADD(aCases, {"&('NoFunc()')", {|| &("NoFunc()")}})
   AADD(aCases, {"IIF(n, 1, 2)", {|| IIF(n, 1, 2)}})
   ERRORBLOCK({|e| BREAK(e)})
   FOR i := 1 TO LEN(aCases)
      BEGIN SEQUENCE
         x := EVAL(aCases[i][2])
         ? PADR(aCases[i][1], 18), "answers", VALTYPE(x)
      RECOVER USING x
         ? PADR(aCases[i][1], 18), x:genCode, x:subCode, x:subSystem, x:description, x:operation, ;
           IIF(x:args == NIL, "NIL", LEN(x:args)), x:canSubstitute, x:canDefault, x:canRetry
      END SEQUENCE
   NEXT

   // The block's value stands for the result.
   ERRORBLOCK({|e| "sub"})
   ? n + c, c - n, -c, .NOT. n, n < c, n $ c, n .AND. l, UPPER(1), EVAL(1)
   ERRORBLOCK({|e| .T.})
   IF n < c
      ? "the condition took .T."
   ENDIF
   x := 0
   DO WHILE x < 3 .AND. n $ c
      x++
   ENDDO
   ? "looped", x
   n += c
   ? "n is", n

   // RESTORE FROM a file that is not there: tried while the block says .T.
   ERRORBLOCK({|e| nTries++, x := e, nTries < 3})
   RESTORE FROM no_such_memory_file
   ? nTries, x:tries, x:genCode, x:subCode, x:description, x:filename, x:osCode, x:canDefault, x:canRetry

   // A variable that does not exist: tried again once the block has made it.
   nTries := 0
   ERRORBLOCK({|e| nTries++, x := e, IIF(nTries == 2, MakeIt(), NIL), .T.})
   ? madeLater, nTries, x:tries, x:canRetry, x:canSubstitute
   RETURN

PROCEDURE MakeIt
   PUBLIC madeLater := "made"
   RETURN
