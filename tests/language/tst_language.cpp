/*
 * Checks the language blocks in four ways. Each block must hold text for every id, and chosen ids
 * must carry fixed texts in every block. Each locale language must select its block, and the
 * singleton must hand out one instance and one block. The tables at the top mirror the blocks'
 * layout. kUnusedIds lists the ids that are empty everywhere, kBlockNames names the blocks in
 * index order for row names, and keptEnglishIds lists the ids a translation may leave equal to
 * English.
 */
#include "BVRLanguage.h"

#include <QtTest>

#include <iterator>

namespace {

// Ids that must be empty in every block; every other id must have text.
const int kUnusedIds[] = {10, 33};

bool isUnused(int id)
{
    return std::find(std::begin(kUnusedIds), std::end(kUnusedIds), id) != std::end(kUnusedIds);
}

// Indexed by block number, so the order must follow the block enum. The array size makes the
// compiler reject more names than blocks.
const char *const kBlockNames[BVRLanguage::BlockCount] = {
    "English", "Russian", "Hindi", "Italian", "Portuguese", "Spanish"};

// Ids whose text a block keeps from the English one.
QList<int> keptEnglishIds(int block)
{
    switch (block) {
    // Russian keeps no English text, not even for the ids that the other blocks share with
    // English.
    case BVRLanguage::Russian: return {};
    case BVRLanguage::Hindi:
    case BVRLanguage::Spanish: return {26, 28, 38, 39};
    case BVRLanguage::Italian:
    // Italian and Portuguese also keep id 0, whose fixed text below is the same word as in
    // English.
    case BVRLanguage::Portuguese: return {0, 26, 28, 38, 39};
    // English keeps nothing; its comparison with itself is skipped in everyIdHasText.
    default: return {};
    }
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void everyIdHasText_data();
    void everyIdHasText();
    void fixedTexts_data();
    void fixedTexts();
    void blockIndexFor_data();
    void blockIndexFor();
    void oneInstanceOneBlock();
};

void TestLanguage::everyIdHasText_data()
{
    QTest::addColumn<int>("block");
    for (int b = 0; b < BVRLanguage::BlockCount; ++b)
        QTest::newRow(kBlockNames[b]) << b;
}

// Every id has its own text, the only placeholder sits in the go-to-page label, and a
// translated block really differs from English wherever it is not meant to keep it.
void TestLanguage::everyIdHasText()
{
    QFETCH(int, block);
    const BVRLanguageData *data = BVRLanguage::blockAt(block);
    const BVRLanguageData *english = BVRLanguage::blockAt(BVRLanguage::English);
    QVERIFY(data);
    // Each block's texts array has a fixed size of 55 entries.
    QCOMPARE(int(std::size(data->texts)), 55);

    // Matches a percent sign followed by a digit, the form QString::arg fills.
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    const QList<int> kept = keptEnglishIds(block);
    for (int id = 0; id < BVRTextIdCount; ++id) {
        const QString &text = data->text(static_cast<BVRTextId>(id));
        const QByteArray where = QByteArray("id ") + QByteArray::number(id);
        if (isUnused(id)) {
            QVERIFY2(text.isEmpty(), where);
            continue;
        }
        QVERIFY2(!text.isEmpty(), where);
        QVERIFY2(!text.contains(QChar::ReplacementCharacter), where);
        // The page label needs exactly one "%1" and no other percent sign, so arg fills it
        // completely.
        if (id == int(BVRTextId::PageNumberLabel))
            QVERIFY2(text.count(QStringLiteral("%1")) == 1 && text.count(QLatin1Char('%')) == 1, where);
        else
            QVERIFY2(!text.contains(placeholder), where);
        if (block != BVRLanguage::English) {
            // A kept id must equal the English text and any other id must differ from it, which
            // catches a text left untranslated by mistake.
            const bool same = text == english->texts[id];
            QVERIFY2(same == kept.contains(id), where + (same ? " equals English" : " differs from English"));
        }
    }

    // The last id is inside the block and filled.
    QVERIFY(!data->text(BVRTextId::TipScrollOnEdge).isEmpty());
    // Filling with "1-120" must give "(1-120)", so every block keeps the placeholder inside
    // parentheses and no percent sign is left over.
    const QString pageLabel = data->text(BVRTextId::PageNumberLabel).arg(QStringLiteral("1-120"));
    QVERIFY(pageLabel.contains(QStringLiteral("(1-120)")));
    QVERIFY(!pageLabel.contains(QLatin1Char('%')));
}

void TestLanguage::fixedTexts_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // One row per id, with its text for each block in index order.
    struct Row { int id; const char *texts[BVRLanguage::BlockCount]; };
    const Row rows[] = {
        {0, {"Info", "Инфо", "जानकारी", "Info", "Info", "Información"}},
        {11, {"Zoom to %:", "Масштаб до %:", "% ज़ूम करें:", "Zoom al %:", "Zoom em %:", "Acercar a %:"}},
        {12, {"Page number (%1):", "Номер страницы (%1):", "पेज संख्या (%1):", "Numero di pagina (%1):",
              "Número da página (%1):", "Número de página (%1):"}},
        {16, {"Cancel", "Отменить", "रद्द करना", "Cancellare", "Cancele", "Cancelar"}},
        {34, {"Loading...", "Загрузка...", "लोड हो रहा है...", "In caricamento...", "Carregando...", "Cargando..."}},
    };
    for (const Row &row : rows) {
        for (int b = 0; b < BVRLanguage::BlockCount; ++b)
            QTest::addRow("%s %d", kBlockNames[b], row.id) << b << row.id << QString::fromUtf8(row.texts[b]);
    }

    const QString newsItem1 = QString::fromUtf8("\u25CF add Brazil Portuguese and Spanish languages;");
    const QString newsItem2 = QString::fromUtf8("\u25CF fix TIFF handling when pages count was less by one.");
    const QString publisher = QStringLiteral("Pinecrest Apps");
    const QString developer = QStringLiteral("Ivan Sorokin,\n2011-2013");
    for (int b = 0; b < BVRLanguage::BlockCount; ++b) {
        // Russian translates ids 26, 28, 38 and 39, so it is skipped here and given its own rows
        // below.
        if (b == BVRLanguage::Russian)
            continue;
        QTest::addRow("%s 26", kBlockNames[b]) << b << 26 << publisher;
        QTest::addRow("%s 28", kBlockNames[b]) << b << 28 << developer;
        QTest::addRow("%s 38", kBlockNames[b]) << b << 38 << newsItem1;
        QTest::addRow("%s 39", kBlockNames[b]) << b << 39 << newsItem2;
    }
    const int ru = BVRLanguage::Russian;
    QTest::newRow("Russian 26") << ru << 26 << QString::fromUtf8("Пайнкрест Аппс");
    QTest::newRow("Russian 28") << ru << 28 << QString::fromUtf8("Иван Сорокин,\n2011-2013");
    QTest::newRow("Russian 38") << ru << 38
        << QString::fromUtf8("\u25CF добавлены португальский (Бразилия) и испанский языки;");
    QTest::newRow("Russian 39") << ru << 39
        << QString::fromUtf8("\u25CF исправлена ошибка, когда число страниц в TIFF файле было меньше на одну.");
}

void TestLanguage::fixedTexts()
{
    QFETCH(int, block);
    QFETCH(int, id);
    QFETCH(QString, expected);
    QCOMPARE(BVRLanguage::blockAt(block)->text(static_cast<BVRTextId>(id)), expected);
}

void TestLanguage::blockIndexFor_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<int>("block");
    QTest::newRow("Spanish") << QLocale::Spanish << int(BVRLanguage::Spanish);
    QTest::newRow("Portuguese") << QLocale::Portuguese << int(BVRLanguage::Portuguese);
    // The Portugal locale still reports Portuguese as its language, so it selects the same block.
    QTest::newRow("Portuguese of Portugal") << QLocale(QStringLiteral("pt_PT")).language()
                                            << int(BVRLanguage::Portuguese);
    QTest::newRow("Italian") << QLocale::Italian << int(BVRLanguage::Italian);
    QTest::newRow("Hindi") << QLocale::Hindi << int(BVRLanguage::Hindi);
    QTest::newRow("Russian") << QLocale::Russian << int(BVRLanguage::Russian);
    // Languages without a block, C included, fall back to English.
    QTest::newRow("German") << QLocale::German << int(BVRLanguage::English);
    QTest::newRow("French") << QLocale::French << int(BVRLanguage::English);
    QTest::newRow("English") << QLocale::English << int(BVRLanguage::English);
    QTest::newRow("C") << QLocale::C << int(BVRLanguage::English);
    QTest::newRow("Ukrainian") << QLocale::Ukrainian << int(BVRLanguage::English);
}

void TestLanguage::blockIndexFor()
{
    QFETCH(QLocale::Language, language);
    QFETCH(int, block);
    QCOMPARE(BVRLanguage::blockIndexFor(language), block);
}

void TestLanguage::oneInstanceOneBlock()
{
    BVRLanguage *first = BVRLanguage::getInstance();
    QVERIFY(first);
    // A second call must return the same instance pointer.
    QCOMPARE(BVRLanguage::getInstance(), first);
    const BVRLanguageData *data = first->getLanguageData();
    QCOMPARE(first->getLanguageData(), data);
    QCOMPARE(BVRLanguage::getInstance()->getLanguageData(), data);
    // The instance's data must be the block found at its own index.
    QCOMPARE(data, BVRLanguage::blockAt(first->getBlockIndex()));
    // Indices just outside the range on either side give a null pointer rather than a block.
    QVERIFY(!BVRLanguage::blockAt(-1));
    QVERIFY(!BVRLanguage::blockAt(BVRLanguage::BlockCount));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
