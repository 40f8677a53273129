#pragma once

// What every test file includes on top of the libraries' headers.

#include "Precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
