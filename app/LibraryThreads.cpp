#include "app/LibraryThreads.h"

#include <opencv2/core.hpp>

void KeepLibraryThreadsOff()
{
    cv::setNumThreads(1);
}
