#pragma once

#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for every test of the binary, created when the tests start.
class TestApplication final : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "app_test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) m_app = new QApplication(argc, argv);
  }
  void TearDown() override { delete m_app; }

private:
  QApplication *m_app = nullptr;
};
