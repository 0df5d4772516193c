/*
 * Tests the user record: how its role bit flag becomes role names in a long and a short form, and
 * how the display text joins the name and the roles. It also tests which JSON keys the record
 * reads and writes in its full and compact forms, and how it behaves as a registered metatype and
 * in debug output. Role names come from a table of five bits, 1 to 16, listed in ascending bit
 * order. Other bits add no name. initTestCase registers the metatypes before the metatype tests
 * look the type up by name.
 */
#include "RecordTypes.h"
#include "User.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

// Compilation fails if moving a user could throw, or if a QJsonObject could turn into a user
// implicitly.
static_assert(std::is_nothrow_move_constructible_v<Vorel::User>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::User>);
static_assert(!std::is_convertible_v<QJsonObject, Vorel::User>);

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rolesText_byFlag_data();
    void rolesText_byFlag();
    void roleName_singleBits_data();
    void roleName_singleBits();
    void displayText_nameAndLongRoles_data();
    void displayText_nameAndLongRoles();

    void read_ownKeys();
    void read_authorReference();
    void toJson_fullAndCompact();

    void metaType_registeredWithEqualityAndCopy();
    void debugText_hidesPassword();
};

void TestUser::initTestCase()
{
    Vorel::registerRecordTypes();
}

void TestUser::rolesText_byFlag_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("longText");
    QTest::addColumn<QString>("shortText");

    // A flag of 0 has its own no-role text, which differs from the empty text that an unnamed bit
    // gives.
    QTest::newRow("no role") << 0 << QStringLiteral("не определена") << QStringLiteral("<НЕ ОПР>");
    QTest::newRow("administrator") << 1 << QStringLiteral("Администратор") << QStringLiteral("AДМ");
    QTest::newRow("administrator and cashier")
        << 3 << QStringLiteral("Администратор,Кассир") << QStringLiteral("AДМ,КАС");
    QTest::newRow("senior cashier") << 4 << QStringLiteral("Старший кассир") << QStringLiteral("СТК");
    // 31 sets bits 1, 2, 4, 8 and 16, so all five names appear, joined by commas without spaces,
    // in ascending bit order.
    QTest::newRow("all five roles in table order")
        << 31 << QStringLiteral("Администратор,Кассир,Старший кассир,Консультант,Продавец")
        << QStringLiteral("AДМ,КАС,СТК,КНС,ПРД");
    // 32 lies outside the table, so nothing is listed, not even the no-role text.
    QTest::newRow("only an unnamed bit gives the empty text") << 32 << QString() << QString();
    QTest::newRow("an unnamed bit beside a named one")
        << (32 | 16) << QStringLiteral("Продавец") << QStringLiteral("ПРД");
    // -1 has every bit set, including those above 16, yet only the five named bits produce text.
    QTest::newRow("every bit set") << -1 << QStringLiteral("Администратор,Кассир,Старший кассир,Консультант,Продавец")
                                   << QStringLiteral("AДМ,КАС,СТК,КНС,ПРД");
}

void TestUser::rolesText_byFlag()
{
    QFETCH(int, flag);
    QFETCH(QString, longText);
    QFETCH(QString, shortText);
    Vorel::User user;
    user.setRoleFlag(flag);
    QCOMPARE(user.rolesText(false), longText);
    QCOMPARE(user.rolesText(true), shortText);
    // The administrator's short name starts with a Latin letter, the rest of it is Cyrillic.
    if (flag & 1)
        QCOMPARE(user.rolesText(true).at(0), QChar(u'A'));
}

void TestUser::roleName_singleBits_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("longText");
    QTest::addColumn<QString>("shortText");

    QTest::newRow("0 is the no-role name") << 0 << QStringLiteral("не определена") << QStringLiteral("<НЕ ОПР>");
    QTest::newRow("16 is the seller") << 16 << QStringLiteral("Продавец") << QStringLiteral("ПРД");
    QTest::newRow("8 is the consultant") << 8 << QStringLiteral("Консультант") << QStringLiteral("КНС");
    // roleName matches one value, not a set of bits. 3 matches no single entry and gives the empty
    // text, as do 32 and -1.
    QTest::newRow("3 is no single role") << 3 << QString() << QString();
    QTest::newRow("32 has no name") << 32 << QString() << QString();
    QTest::newRow("-1 has no name") << -1 << QString() << QString();
}

void TestUser::roleName_singleBits()
{
    QFETCH(int, bit);
    QFETCH(QString, longText);
    QFETCH(QString, shortText);
    QCOMPARE(Vorel::User::roleName(bit, false), longText);
    QCOMPARE(Vorel::User::roleName(bit, true), shortText);
}

void TestUser::displayText_nameAndLongRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("senior cashier") << QStringLiteral("Ivanov") << 4 << QStringLiteral("Ivanov (Старший кассир)");
    QTest::newRow("no role") << QStringLiteral("Ivanov") << 0 << QStringLiteral("Ivanov (не определена)");
    // With no role name the parentheses are still written, empty.
    QTest::newRow("an unnamed bit leaves empty parentheses")
        << QStringLiteral("Ivanov") << 32 << QStringLiteral("Ivanov ()");
    // The name is inserted as it is, so its %1 and %2 stay unchanged rather than being replaced by
    // the role text.
    QTest::newRow("a place marker in the name is not filled again")
        << QStringLiteral("Shop %2 %1") << 2 << QStringLiteral("Shop %2 %1 (Кассир)");
}

void TestUser::displayText_nameAndLongRoles()
{
    QFETCH(QString, name);
    QFETCH(int, flag);
    QFETCH(QString, expected);
    Vorel::User user;
    user.setName(name);
    user.setRoleFlag(flag);
    QCOMPARE(user.displayText(), expected);
}

void TestUser::read_ownKeys()
{
    // Phone is not a user field, so it is the only key kept aside. RoleFlag 5 includes bit 1,
    // which makes the user an administrator.
    const Vorel::User user(parse(R"({"Id": "ivan", "Name": "Ivan", "Password": "d1g", "RoleFlag": 5,
                                     "CashierCodeFlag": 7, "Phone": "123", "Deleted": true})"));
    QCOMPARE(user.id(), QStringLiteral("ivan"));
    QCOMPARE(user.name(), QStringLiteral("Ivan"));
    QCOMPARE(user.password(), QStringLiteral("d1g"));
    QCOMPARE(user.roleFlag(), 5);
    QCOMPARE(user.cashierCodeFlag(), 7);
    QVERIFY(user.isAdmin());
    QVERIFY(user.deleted());
    QCOMPARE(user.keptObject(), parse(R"({"Phone": "123"})"));
    QCOMPARE(user.typeName(), QStringLiteral("User"));
    QCOMPARE(user.collectionName(), QStringLiteral("User"));
    QCOMPARE(user.defaultSort(), QStringList {QStringLiteral("+Name")});
}

namespace {

// What a model returns for an index out of range.
Vorel::User emptyUser()
{
    return {};
}

} // namespace

void TestUser::read_authorReference()
{
    const Vorel::User empty = emptyUser();
    // Even a default user gets a generated 36-character id, while its name stays empty.
    QCOMPARE(empty.id().size(), 36);
    QVERIFY(empty.name().isEmpty());

    // An author reference carries only Id and Name, so every other field takes its default: role
    // 0, no password, not an administrator.
    const Vorel::User author(parse(R"({"Id": "u1", "Name": "Petrov"})"));
    QCOMPARE(author.roleFlag(), 0);
    QCOMPARE(author.cashierCodeFlag(), 0);
    QVERIFY(author.password().isEmpty());
    QVERIFY(!author.isAdmin());
    QCOMPARE(author.reference(), parse(R"({"Id": "u1", "Name": "Petrov"})"));
}

void TestUser::toJson_fullAndCompact()
{
    const Vorel::User noPassword(parse(R"({"Id": "u1", "Name": "N", "RoleFlag": 2, "Phone": "1"})"));
    // The full form writes every own field, defaults included, plus kept keys such as Phone. The
    // compact form keeps only Id and Name.
    QCOMPARE(
        noPassword.toJson(false), parse(R"({"Id": "u1", "Name": "N", "Deleted": false, "RoleFlag": 2, "Password": "",
                       "CashierCodeFlag": 0, "Phone": "1"})"));
    QCOMPARE(noPassword.toJson(true), parse(R"({"Id": "u1", "Name": "N"})"));

    const Vorel::User withPassword(parse(R"({"Id": "u2", "Name": "M", "Password": "x", "RoleFlag": 1,
                                             "CashierCodeFlag": 3, "Deleted": true})"));
    const QJsonObject compact = withPassword.toJson(true);
    // QJsonObject keeps its keys sorted, so this list checks that Id and Name are the only two
    // keys.
    QCOMPARE(compact.keys(), (QStringList {QStringLiteral("Id"), QStringLiteral("Name")}));
    // A user copied directly keeps its password, cashier code flag and deleted flag.
    const Vorel::User copy(withPassword);
    QCOMPARE(copy.password(), QStringLiteral("x"));
    QCOMPARE(copy.cashierCodeFlag(), 3);
    QVERIFY(copy.deleted());
}

void TestUser::metaType_registeredWithEqualityAndCopy()
{
    const QMetaType type = QMetaType::fromName("Vorel::User");
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<Vorel::User>());
    QVERIFY(type.isEqualityComparable());
    // A debug stream operator is registered too, so QDebug can print a user held in a QVariant.
    QVERIFY(type.hasRegisteredDebugStreamOperator());

    Vorel::User user(parse(R"({"Id": "u1", "Name": "A", "Password": "x", "Extra": 1})"));
    const QVariant variant = QVariant::fromValue(user);
    // Changing the original after storing it must not change the stored value.
    user.setName(QStringLiteral("changed"));
    const Vorel::User back = variant.value<Vorel::User>();
    QCOMPARE(back.name(), QStringLiteral("A"));
    QCOMPARE(back.password(), QStringLiteral("x"));
    QCOMPARE(back.keptObject(), parse(R"({"Extra": 1})"));

    Vorel::User sameId;
    sameId.setId(QStringLiteral("u1"));
    // QVariant equality here goes by id alone: a user that has only the same id equals one with a
    // name, a password and kept keys.
    QVERIFY(variant == QVariant::fromValue(sameId));
    // A default user gets a fresh id, so it compares unequal.
    QVERIFY(variant != QVariant::fromValue(Vorel::User()));
}

void TestUser::debugText_hidesPassword()
{
    const Vorel::User user(parse(R"({"Id": "u1", "Name": "A", "Password": "digest-value"})"));
    QString direct;
    QDebug(&direct) << user;
    QString throughVariant;
    QDebug(&throughVariant) << QVariant::fromValue(user);
    // Both the operator called directly and the one reached through QVariant must replace the
    // password with three asterisks.
    for (const QString &text : {direct, throughVariant}) {
        QVERIFY2(!text.contains(QLatin1String("digest-value")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String(R"("Password":"***")")), qPrintable(text));
    }
    // The direct output begins with the base type's prefix, then the type name, then the JSON
    // object.
    QVERIFY(direct.startsWith(QLatin1String("DataObject(Type:User({")));
}

QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
