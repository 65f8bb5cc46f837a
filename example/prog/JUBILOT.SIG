-*-
Viele Gruesse
Erika
-*-
Bis bald,
Erika
-*-
