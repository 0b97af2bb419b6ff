#pragma once
// A fresh player per test: the preference store opened on an empty folder of its own, Config
// as in a new process, the clock pinned in UTC, and every "Config" error line captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "data/config.h"
#include "engine/device_clock.h"
#include "engine/log.h"
#include "engine/pref_store.h"

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_config_" + std::to_string(::getpid())) / name;
        std::filesystem::remove_all(dir);
        engine::log::SetSink(&Capture, this);
        ASSERT_TRUE(engine::Prefs().Open(dir));
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        PinClock("2024-03-10T12:00:00");
    }

    void TearDown() override {
        engine::Prefs().Close();
        engine::log::SetSink(nullptr, nullptr);
        engine::device_clock::UseSystemClock();
        Config::ResetMemory();
        std::filesystem::remove_all(dir);
    }

    static void PinClock(const char* localTime) {
        const auto t = engine::device_clock::Parse(localTime);
        ASSERT_TRUE(t.has_value()) << localTime;
        engine::device_clock::SetLocal(*t);
    }

    // Writes the store to disk, reopens it from there and starts a new process's Config.
    void Relaunch() {
        engine::Prefs().Flush();
        ASSERT_TRUE(engine::Prefs().Open(dir));
        Config::ResetMemory();
    }

    std::vector<std::string> ConfigErrors() const {
        std::vector<std::string> out;
        for (const auto& [tag, message] : lines)
            if (tag == "Config" && message.rfind("[", 0) != 0) out.push_back(message);
        return out;
    }
    // Error lines that mention key.
    int ErrorsAbout(std::string_view key) const {
        int n = 0;
        for (const std::string& m : ConfigErrors())
            if (m.find(key) != std::string::npos) ++n;
        return n;
    }

    static void Capture(std::string_view tag, std::string_view message, void* user) {
        static_cast<ConfigFixture*>(user)->lines.emplace_back(std::string(tag), std::string(message));
    }

    std::filesystem::path dir;
    std::vector<std::pair<std::string, std::string>> lines;
};
