/*
 * Both calls succeed; initVorIRI writes 1 through a non-null token.
 */
#include "cad/VorIRI.h"

namespace VorIRI {

bool initVorIRI(unsigned long* token)
{
    if (token)
        *token = 1;
    return true;
}

bool exitVorIRI(unsigned long) { return true; }

} // namespace VorIRI
