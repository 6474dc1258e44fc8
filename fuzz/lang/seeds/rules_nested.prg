#command SAVE TO <(f)> [ALL [LIKE <s>]] => Keep( <(f)>, #<s> )
#xtranslate .plus. => +
SAVE TO x ALL LIKE a*
? 1 .plus. 2
TEXT
raw "text
ENDTEXT
