// OspIo.h: placeholder for the database area (Osp::Io).
#pragma once
#include "OspBase.h"
