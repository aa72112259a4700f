#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace vandolin;

TEST(Programa, TituloYVersion)
{
    EXPECT_EQ(Texto_Version().size(), 4);
    EXPECT_TRUE(Titulo_Producto().startsWith("Vandolin "));
}
