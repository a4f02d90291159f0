// The pages as files: what the service's content security policy would block, and
// references to files that do not exist.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { JSDOM } from "jsdom";

const webDir = new URL("../../web/", import.meta.url);
const read = (name) => readFileSync(new URL(name, webDir), "utf8");
const PAGES = ["launcher.html", "site.html"];
// The page addresses the service answers with a page rather than a file.
const PAGE_ROUTES = new Set(["/", "/login", "/register", "/launcher"]);

test("the pages hold no inline script or style", async (t) => {
  for (const name of PAGES) {
    await t.test(name, () => {
      const { document } = new JSDOM(read(name)).window;
      assert.deepEqual([...document.querySelectorAll("script:not([src])")].map((s) => s.outerHTML), []);
      assert.equal(document.querySelectorAll("style").length, 0);
      const inline = [...document.querySelectorAll("*")].flatMap((element) =>
        [...element.attributes]
          .filter((attribute) => attribute.name === "style" || attribute.name.startsWith("on"))
          .map((attribute) => `${element.tagName} ${attribute.name}`),
      );
      assert.deepEqual(inline, []);
      assert.equal(document.documentElement.lang, "ru");
    });
  }
});

test("every file the pages and styles name exists", async (t) => {
  const sources = [
    ...PAGES.map((name) => {
      const { document } = new JSDOM(read(name)).window;
      const links = [...document.querySelectorAll("[src], [href]")].map(
        (element) => element.getAttribute("src") ?? element.getAttribute("href"),
      );
      return { name, links };
    }),
    ...["app.css", "site.css"].map((name) => ({
      name,
      links: [...read(name).matchAll(/url\("?([^")]+)"?\)/g)].map((match) => match[1]),
    })),
  ];
  for (const { name, links } of sources) {
    await t.test(name, () => {
      assert.ok(links.length > 0);
      for (const link of links) {
        assert.match(link, /^\//, `${link} stays on the local origin`);
        if (PAGE_ROUTES.has(link)) continue;
        assert.ok(existsSync(new URL(link.slice(1), webDir)), `${link} exists under web/`);
      }
    });
  }
});
