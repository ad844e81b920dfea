#include <gtest/gtest.h>

#include <QApplication>

#include "app/kit/icon_registry.h"
#include "support/test_environment.h"

// The main of the test binaries that need widgets: one application object for every test.
int main(int argc, char** argv) {
  morvantide::testing::setTestEnvironment();
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  morvantide::app::IconRegistry::installFallbacks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
