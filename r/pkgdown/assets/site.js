// The site's own script, in place of pkgdown's (which needs libraries from other hosts):
// the "On this page" list of an article or help page, built from its headings.
document.addEventListener("DOMContentLoaded", function () {
  var toc = document.getElementById("toc");
  if (!toc) {
    return;
  }
  var headings = document.querySelectorAll("main h2[id], main h3[id], main .section.level2 > h2, main .section.level3 > h3");
  var list = document.createElement("ul");
  list.className = "nav nav-pills flex-column";
  var seen = new Set();
  headings.forEach(function (heading) {
    var id = heading.id || (heading.parentElement && heading.parentElement.id);
    if (!id || seen.has(id)) {
      return;
    }
    seen.add(id);
    var item = document.createElement("li");
    item.className = "nav-item" + (heading.tagName === "H3" ? " ms-3" : "");
    var link = document.createElement("a");
    link.className = "nav-link";
    link.href = "#" + id;
    link.textContent = heading.textContent.trim();
    item.appendChild(link);
    list.appendChild(item);
  });
  if (list.children.length > 0) {
    toc.appendChild(list);
  } else {
    var aside = toc.closest("aside") || toc.parentElement;
    if (aside && aside.querySelector("h2")) {
      aside.querySelector("h2").remove();
    }
  }
});
