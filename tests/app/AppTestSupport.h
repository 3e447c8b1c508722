// A fixture for ktcad's commands: the commands registered, a fresh drawing, the log caught.
#pragma once

#include "tests/kernel/KernelTestSupport.h"

#include "db/OdDbDatabase.h"
#include "kernel/CKtDocument.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kt::test {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Runs a command with its answers through the processor; returns its status.
  int run(const char* command, const QStringList& answers = QStringList());
  /// A new, empty current drawing (the fixture starts with one).
  CKtDocument* newDrawing();
  OdDbObjectId layer(const char* name) const;

  QString dir;
  CKtDocument* doc = nullptr;
  OdDbDatabase* db = nullptr;
  LogCatcher log;
};

}  // namespace kt::test
