#pragma once
// A fresh engine context with its store in a temporary folder, and with it fresh Setting and
// Score singletons; "restart" simulates a new process over the same folder.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app/score.h"
#include "app/session.h"
#include "app/setting.h"
#include "engine/context.h"
#include "engine/store.h"

namespace test {

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ninefold-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    startProcess();
  }
  void TearDown() override {
    stopProcess();
    std::filesystem::remove_all(dir_);
  }

  // Ends the simulated process and starts a new one that reads the same stored settings.
  void restart() {
    stopProcess();
    startProcess();
  }

  std::string dir() const { return dir_.string() + "/"; }
  engine::Store& store() { return context_->store(); }
  engine::OutsideRequests& requests() { return context_->requests(); }

  // What a new process would read from disk.
  engine::Store storeOnDisk() const {
    engine::Store fresh;
    fresh.open(dir());
    return fresh;
  }

 private:
  void startProcess() {
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<engine::Context>();
    context_->store().open(dir());
  }
  void stopProcess() {
    context_.reset();
    session_.reset();
  }

  std::filesystem::path dir_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<engine::Context> context_;
};

}  // namespace test
