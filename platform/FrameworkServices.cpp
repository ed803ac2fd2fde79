#include "FrameworkServices.h"

namespace
{
CFrameworkServices* g_pServices = nullptr;
}

CFrameworkServices* GetFrameworkServices()
{
    return g_pServices;
}

void SetFrameworkServices(CFrameworkServices* services)
{
    g_pServices = services;
}
