#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
