/*
 * Entry point for window tests: runs offscreen unless a platform is already set, then prepares the
 * test folders and runs the tests.
 */
#include <QApplication>
#include "support/EntornoPruebas.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pruebas::Preparar_Entorno_Pruebas();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
