#include "Morvi_Comic/Common/ScreenFactory.h"

#include <QJSEngine>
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
    const QUrl screen = url(name);
    QJSValue pushFunction = stackView.property(QStringLiteral("push"));
    if (screen.isEmpty() || !pushFunction.isCallable()) {
        if (screen.isEmpty())
            Q_EMIT unknownScreen(name);
        return QJSValue(QJSValue::UndefinedValue);
    }
    QJSValueList arguments { QJSValue(screen.toString()) };
    if (properties.isObject())
        arguments.append(properties);
    const QJSValue page = pushFunction.callWithInstance(stackView, arguments);
    watchScreen(page.toQObject());
    return page;
}

void ScreenFactory::watchScreen(QObject* screen)
{
    if (screen)
        connect(screen, &QObject::destroyed, this, &ScreenFactory::screenClosed);
}

} // namespace morvi
