#pragma once

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

// What the code under test prints on the process's standard error while it runs.
class CStderrCapture
{
public:
    CStderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CStderrCapture()
    {
        Stop();
        std::fclose(m_file);
    }
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;

    std::string Stop()
    {
        if (m_saved >= 0)
        {
            std::fflush(stderr);
            std::cerr.flush();
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* m_file;
    int m_saved = -1;
};
