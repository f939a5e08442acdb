// Precompiled for the test programs: the common headers, GoogleTest and GoogleMock, and QTest
// for the suites that link it. The Qt printers that every test source gets come after it.
#include "Qt.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef QT_TESTLIB_LIB
#include <QSignalSpy>
#include <QTest>
#endif
