#pragma once

class CDomivoApp;

// What the program adds to the application before it starts: the library
// panel and the bake dialog, both made at the login. The program's start and
// the screen tests that start it as a user does call this one function, so
// that the tests see the windows a user sees.
void installProgramParts(CDomivoApp& app);
