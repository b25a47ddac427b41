#pragma once

class Router;
struct ServiceContext;

// One file per area of the API. Each registers its routes, named after the
// operations of the endpoint table.
void registerAuthRoutes(Router& router, ServiceContext& ctx);     // /auth/...
void registerUserRoutes(Router& router, ServiceContext& ctx);     // /users/...
void registerComicRoutes(Router& router, ServiceContext& ctx);    // /comics, /public/comics/...
void registerEpisodeRoutes(Router& router, ServiceContext& ctx);  // /episodes, /comic-pages
void registerImageRoutes(Router& router, ServiceContext& ctx);    // /images/... (no API key)
