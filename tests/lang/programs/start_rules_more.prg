// The second file of start_rules: its STATIC routine is private to it.
PROCEDURE Other
   ? Hidden()
RETURN

STATIC FUNCTION Hidden()
RETURN "a static function in the second file"
