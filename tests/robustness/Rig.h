// What the robustness tests share.
#pragma once

#include "tests/support/Application.h"
#include "tests/support/Simulator.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

/// A number from the environment, with which a test is run longer or differently by hand.
inline int Setting(const char* variable, int usual)
{
    const char* text = std::getenv(variable);
    return text != nullptr ? std::stoi(text) : usual;
}

/// False when the call throws the library's exception. Any other passes through, and so fails the test.
template <class Call>
bool Attempt(Call call)
{
    try
    {
        call();
        return true;
    }
    catch (const CQuovarException&)
    {
        return false;
    }
}

/// Lasts until the camera is unplugged.
inline void UseSmallFrames(const sim::CSimulator& simulator, const std::string& serial)
{
    simulator.Poke(serial, "Width", 64);
    simulator.Poke(serial, "Height", 16);
}

/// A name for a file that no test running at the same time uses.
class CScratchFile
{
public:
    CScratchFile() = default;
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;
    ~CScratchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_name, ignored);
    }

    const char* Name() const { return m_name.c_str(); }

private:
    const std::string m_name = "settings-" + std::to_string(std::random_device()()) + ".txt";
};

/// Threads that each repeat a step for as long as this object lives.
class CBackground
{
public:
    ~CBackground()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void Repeat(std::function<void()> step)
    {
        m_threads.emplace_back([this, run = std::move(step)] {
            while (!m_stop)
            {
                run();
                std::this_thread::yield();
            }
        });
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
