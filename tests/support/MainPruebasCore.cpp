/*
 * Entry point for tests without windows: the core application, then the test folders, then the
 * test run.
 */
#include <QCoreApplication>
#include "support/EntornoPruebas.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pruebas::Preparar_Entorno_Pruebas();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
