#pragma once
// Including this header makes the test program translate its windows with the program's own
// English language table, opened once for the whole run.

#include "settings/Idioma.h"

#include <gtest/gtest.h>

namespace pruebas {

class EntornoIdiomaIngles : public ::testing::Environment
{
public:
    void SetUp() override { vandolin::Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    void TearDown() override { vandolin::Cerrar_Idioma(); }
};

inline ::testing::Environment *const entornoIdiomaIngles =
    ::testing::AddGlobalTestEnvironment(new EntornoIdiomaIngles);

} // namespace pruebas
