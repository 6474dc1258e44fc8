// The library's message catalogue: texts looked up by number, in the
// language last chosen with SETENGLISH() or SETSPANISH(). English until
// another is chosen.

#define LANG_ENGLISH   1
#define LANG_SPANISH   2

STATIC s_nLanguage := LANG_ENGLISH

// Each entry: { English, Spanish }, numbered from 1.
STATIC s_aCatalogue := { ;
   { "Press any key to continue",      "Pulse una tecla para continuar" }, ;
   { "Screen saver",                   "Protector de pantalla" }, ;
   { "Press any key to return",        "Pulse una tecla para volver" }, ;
   { "Yes",                            "Si" }, ;
   { "No",                             "No" }, ;
   { "Error",                          "Error" }, ;
   { "File not found",                 "Archivo no encontrado" }, ;
   { "Not enough memory",              "Memoria insuficiente" }, ;
   { "Graphics mode not available",    "Modo grafico no disponible" }, ;
   { "Type EXIT to return",            "Escriba EXIT para volver" } }

FUNCTION SETENGLISH()
   s_nLanguage := LANG_ENGLISH
   RETURN NIL

FUNCTION SETSPANISH()
   s_nLanguage := LANG_SPANISH
   RETURN NIL

// The language in force: 1 English, 2 Spanish.
FUNCTION MSGLANG()
   RETURN s_nLanguage

// Text number nMessage of the catalogue in the language in force; "" for a
// number the catalogue does not have.
FUNCTION MESSAGE( nMessage )
   IF VALTYPE( nMessage ) != "N" .OR. nMessage < 1 .OR. nMessage > LEN( s_aCatalogue )
      RETURN ""
   ENDIF
   RETURN s_aCatalogue[ INT( nMessage ), s_nLanguage ]
