// Plug-ins load by bare name from beside the program; failures say why and
// never crash.
#include "platform/corelane/Library.h"

#include <gtest/gtest.h>

using yake::base::Library;

TEST(Library, LoadsModuleByBareNameAndFindsSymbol)
{
    // A bare name with no prefix or suffix. The path check below expects it to resolve to
    // libcorelane_test_module.so beside the program.
    Library lib("corelane_test_module");
    ASSERT_TRUE(lib.isLoaded()) << lib.getError();
    // getSymbol gives an untyped address. It is cast to the signature of corelaneTestAnswer, which
    // returns 42.
    auto fn = reinterpret_cast<int (*)()>(lib.getSymbol("corelaneTestAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_NE(lib.getPath().find("libcorelane_test_module.so"), std::string::npos);
}

TEST(Library, MissingSymbolGivesNullWithReason)
{
    Library lib("corelane_test_module");
    ASSERT_TRUE(lib.isLoaded());
    EXPECT_EQ(lib.getSymbol("noSuchSymbol"), nullptr);
    // A failed lookup on a loaded library gives null and leaves a non-empty reason in getError.
    EXPECT_FALSE(lib.getError().empty());
}

TEST(Library, MissingLibraryIsNotLoaded)
{
    // A bare name that doesn't exist, an absolute path that doesn't exist, and the empty string
    // each leave the library unloaded with a reason. getSymbol on an unloaded library gives null
    // rather than failing.
    for (const char* name : {"NoSuchPlugin", "/no/such/libx.so", ""}) {
        Library lib(name);
        EXPECT_FALSE(lib.isLoaded()) << name;
        EXPECT_FALSE(lib.getError().empty()) << name;
        EXPECT_EQ(lib.getSymbol("x"), nullptr);
    }
}

TEST(Library, LoadsSystemLibraryBySoname)
{
    // A full soname is used as given, without the lib prefix or .so suffix being added again.
    Library lib("libm.so.6");
    ASSERT_TRUE(lib.isLoaded()) << lib.getError();
    EXPECT_NE(lib.getSymbol("cos"), nullptr);
}
