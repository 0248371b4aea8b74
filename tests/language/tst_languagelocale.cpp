#include "BVRLanguage.h"

#include <QtTest>

// The language block follows the system locale. Each locale runs in a process of its own
// (see CMakeLists.txt), as the block is chosen once, by the first to ask for it.
class TestLanguageLocale : public QObject
{
    Q_OBJECT

private slots:
    void systemLocaleChoosesBlock();
};

void TestLanguageLocale::systemLocaleChoosesBlock()
{
    bool ok = false;
    const int block = qEnvironmentVariableIntValue("BVR_EXPECTED_BLOCK", &ok);
    QVERIFY2(ok, "BVR_EXPECTED_BLOCK names the block the locale must choose");

    BVRLanguage *language = BVRLanguage::getInstance();
    QCOMPARE(language->getBlockIndex(), block);
    QCOMPARE(language->getLanguageData(), BVRLanguage::blockAt(block));

    // Chosen once: a later change of the default locale does not switch the block.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(BVRLanguage::getInstance()->getLanguageData(), BVRLanguage::blockAt(block));
}

QTEST_GUILESS_MAIN(TestLanguageLocale)
#include "tst_languagelocale.moc"
