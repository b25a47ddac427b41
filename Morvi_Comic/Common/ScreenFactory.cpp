#include "Morvi_Comic/Common/ScreenFactory.h"

#include <QJSEngine>
#include <QJSValueIterator>
#include <QtDebug>
#include <QPointer>
#include <QQmlEngine>

namespace morvi {

namespace {

constexpr const char* providedFactory = "morviScreenFactory";

} // namespace

ScreenFactory::ScreenFactory(ScreenServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

ScreenFactory::~ScreenFactory() = default;

void ScreenFactory::provide(QQmlEngine* engine, ScreenFactory* factory)
{
    if (!engine)
        return;
    // Kept on the engine itself, so it goes with the engine.
    engine->setProperty(providedFactory, QVariant::fromValue(QPointer<QObject>(factory)));
}

ScreenFactory* ScreenFactory::create(QQmlEngine* engine, QJSEngine*)
{
    if (engine) {
        const QPointer<QObject> provided = engine->property(providedFactory).value<QPointer<QObject>>();
        if (auto* factory = qobject_cast<ScreenFactory*>(provided.data())) {
            QJSEngine::setObjectOwnership(factory, QJSEngine::CppOwnership);
            return factory;
        }
    }
    // Nothing provided (a test, a tool): a factory without screens or services, the engine's own.
    return new ScreenFactory(ScreenServices {});
}

void ScreenFactory::registerScreen(const QString& name, const QUrl& url)
{
    m_screens.insert(name, url);
}

QJSValue ScreenFactory::push(const QJSValue& stackView, const QString& name, const QJSValue& properties)
{
    // A push that goes nowhere is a wrong turn in the caller: said aloud, so a test hears it.
    const QUrl screen = url(name);
    if (screen.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ScreenFactory: no screen is registered as \"%1\"").arg(name);
        Q_EMIT unknownScreen(name);
        return QJSValue(QJSValue::UndefinedValue);
    }
    QJSValue pushFunction = stackView.property(QStringLiteral("push"));
    // qmlEngine() does not take a null object.
    QObject* stackObject = stackView.toQObject();
    QQmlEngine* engine = stackObject ? qmlEngine(stackObject) : nullptr;
    if (!pushFunction.isCallable() || !engine) {
        qWarning().noquote() << QStringLiteral("ScreenFactory: \"%1\" was asked for without a stack to push it on").arg(name);
        return QJSValue(QJSValue::UndefinedValue);
    }
    // Every pushed screen is told the stack it lives on, its one way onward and back.
    QJSValue given = engine->newObject();
    if (properties.isObject()) {
        QJSValueIterator it(properties);
        while (it.hasNext()) {
            it.next();
            given.setProperty(it.name(), it.value());
        }
    }
    given.setProperty(QStringLiteral("stack"), stackView);
    const QJSValue page = pushFunction.callWithInstance(stackView, { QJSValue(screen.toString()), given });
    watchScreen(page.toQObject());
    return page;
}

void ScreenFactory::watchScreen(QObject* screen)
{
    if (screen)
        connect(screen, &QObject::destroyed, this, &ScreenFactory::screenClosed);
}

} // namespace morvi
