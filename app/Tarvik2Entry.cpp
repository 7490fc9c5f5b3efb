// SPDX-License-Identifier: Zlib
// Tarvik2Entry.cpp: OspMain, where the platform enters the module.
#include "app/Tarvik2Entry.h"

#include "app/Tarvik2.h"
#include "platform/OspApp.h"

namespace {
constexpr int kArgumentCapacity = 10;
constexpr int kAppAttribute = 1;
}

extern "C" int OspMain(int argc, char* pArgv[]) {
    auto* args = new Osp::Base::Collection::ArrayList();
    args->Construct(kArgumentCapacity);
    for (int i = 0; i < argc; ++i) args->Add(*(new Osp::Base::String(pArgv[i])));

    Osp::Base::result r = Osp::App::Application::Execute(Tarvik2::CreateInstance, args, kAppAttribute);
    if (Osp::Base::IsFailed(r)) {
        r &= 0x0000FFFF;
        // A failure whose low half is 0 would read as success.
        if (r == 0) r = 0x0000FFFF;
    }

    args->RemoveAll(true);
    delete args;
    return static_cast<int>(r);
}
