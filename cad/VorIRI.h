#pragma once
// Start and stop of the drawing library, kept for callers that pair them;
// the canvas needs no start-up, so both only succeed.

namespace VorIRI {

// Writes a token to *token; true.
bool initVorIRI(unsigned long* token);
bool exitVorIRI(unsigned long token);

} // namespace VorIRI
