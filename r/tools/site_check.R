# Checks a built pkgdown site as a reader's browser sees it, offline:
#   Rscript tools/site_check.R SITE NAMESPACE [SCREENSHOTS]
# - the home page, the reference index and every article load in headless Chromium, with
#   their content and without a script error;
# - every function that NAMESPACE exports is listed in the reference index;
# - on every page (as Chromium leaves it for the pages it loads, as written for the rest),
#   every image is found in the site, every link within the site leads to a file that
#   exists (and to an anchor that exists there), and no script, stylesheet, font, image or
#   frame comes from another host.
# With SCREENSHOTS, also saves the home page and the "Getting started" article there as PNG.
# Exits 1 with a list of the faults, if any.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2) {
  stop("arguments: SITE NAMESPACE [SCREENSHOTS]")
}
site <- normalizePath(args[1], mustWork = TRUE)
screenshots <- if (length(args) >= 3) args[3] else NULL

faults <- character(0)
fault <- function(...) faults <<- c(faults, paste0(...))

chromium <- Sys.which(c("chromium", "chromium-browser", "google-chrome"))
chromium <- chromium[nzchar(chromium)][1]
if (is.na(chromium)) {
  stop("no chromium on the PATH (Debian: apt-get install chromium)")
}
profile <- tempfile("chromium-profile")
on.exit(unlink(profile, recursive = TRUE), add = TRUE)

browse <- function(page, ...) {
  system2(chromium, c(
    "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
    paste0("--user-data-dir=", profile), "--enable-logging=stderr", "--v=0",
    # No request may leave the machine: a page that needs the network fails here.
    "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
    ...,
    shQuote(paste0("file://", file.path(site, page)))
  ), stdout = TRUE, stderr = TRUE)
}

# The page after its scripts ran; what Chromium wrote to its log besides goes to `log`.
rendered <- function(page) {
  output <- browse(page, "--virtual-time-budget=5000", "--dump-dom")
  start <- grep("<html", output, fixed = TRUE)[1]
  if (is.na(start)) {
    fault(page, ": Chromium gave no page")
    return(list(dom = NULL, log = output))
  }
  list(dom = xml2::read_html(paste(output[start:length(output)], collapse = "\n")),
       log = output[seq_len(start - 1)])
}

is_external <- function(url) grepl("^([a-zA-Z][a-zA-Z0-9+.-]*:)?//", url)

# Every image, asset and link of one page.
check_page <- function(page, dom) {
  here <- dirname(file.path(site, page))
  attribute_of <- function(xpath, name) xml2::xml_attr(xml2::xml_find_all(dom, xpath), name)
  assets <- c(
    attribute_of("//script[@src]", "src"),
    attribute_of("//link[@href][not(@rel) or @rel!='canonical']", "href"),
    attribute_of("//img[@src]", "src"),
    attribute_of("//iframe[@src] | //source[@src] | //video[@src] | //audio[@src]", "src")
  )
  for (url in assets[is_external(assets)]) {
    fault(page, ": loads ", url, " from another host")
  }
  images <- attribute_of("//img", "src")
  for (src in images) {
    if (is.na(src) || !nzchar(src)) {
      fault(page, ": an image without a source")
    } else if (!is_external(src) && !startsWith(src, "data:") &&
                 !file.exists(file.path(here, sub("[?#].*$", "", src)))) {
      fault(page, ": image ", src, " is missing")
    }
  }
  links <- attribute_of("//a[@href]", "href")
  local <- links[!is_external(links) & !grepl("^(mailto|javascript|data):", links)]
  for (href in unique(local)) {
    path <- sub("[?#].*$", "", href)
    anchor <- if (grepl("#", href, fixed = TRUE)) sub("^[^#]*#", "", href) else ""
    target <- if (nzchar(path)) file.path(here, path) else file.path(site, page)
    if (dir.exists(target)) {
      target <- file.path(target, "index.html")
    }
    if (!file.exists(target)) {
      fault(page, ": link ", href, " leads nowhere")
    } else if (nzchar(anchor) && grepl("\\.html$", target)) {
      ids <- anchors(target)
      if (!anchor %in% ids) {
        fault(page, ": link ", href, " names an anchor that the page lacks")
      }
    }
  }
}

anchor_cache <- new.env()
anchors <- function(file) {
  key <- normalizePath(file)
  if (is.null(anchor_cache[[key]])) {
    dom <- xml2::read_html(file)
    anchor_cache[[key]] <- c(xml2::xml_attr(xml2::xml_find_all(dom, "//*[@id]"), "id"),
                             xml2::xml_attr(xml2::xml_find_all(dom, "//a[@name]"), "name"))
  }
  anchor_cache[[key]]
}

# Stylesheets may fetch fonts and images themselves.
for (css in list.files(site, pattern = "\\.css$", recursive = TRUE)) {
  text <- paste(readLines(file.path(site, css), warn = FALSE), collapse = "\n")
  urls <- regmatches(text, gregexpr("(url\\(|@import)\\s*['\"]?[^'\")]+", text))[[1]]
  urls <- sub("^(url\\(|@import)\\s*['\"]?", "", urls)
  for (url in urls[is_external(urls)]) {
    fault(css, ": loads ", url, " from another host")
  }
}

pages <- list.files(site, pattern = "\\.html$", recursive = TRUE)
articles <- grep("^articles/.+\\.html$", pages, value = TRUE)
articles <- setdiff(articles, "articles/index.html")
loaded <- c("index.html", "reference/index.html", "articles/index.html", articles)
for (page in setdiff(loaded, pages)) {
  fault(page, ": the site has no such page")
}
loaded <- intersect(loaded, pages)

doms <- list()
for (page in loaded) {
  result <- rendered(page)
  errors <- grep("Uncaught|Failed to load resource|ERR_", result$log, value = TRUE)
  for (line in errors) {
    fault(page, ": ", trimws(line))
  }
  if (is.null(result$dom)) {
    next
  }
  doms[[page]] <- result$dom
  main <- xml2::xml_find_first(result$dom, "//main")
  if (inherits(main, "xml_missing") || nchar(trimws(xml2::xml_text(main))) < 50) {
    fault(page, ": the page has no content")
  }
}
cat("Loaded in Chromium:", length(doms), "pages\n")
for (page in pages) {
  dom <- if (!is.null(doms[[page]])) doms[[page]] else xml2::read_html(file.path(site, page))
  check_page(page, dom)
}
cat("Checked images, assets and links of", length(pages), "pages\n")

exports <- parseNamespaceFile(basename(dirname(normalizePath(args[2]))),
                              dirname(dirname(normalizePath(args[2]))))$exports
index <- doms[["reference/index.html"]]
if (!is.null(index)) {
  listed <- xml2::xml_text(xml2::xml_find_all(index, "//main//a"))
  listed <- sub("\\(\\)$", "", trimws(unlist(strsplit(listed, ",\\s*"))))
  for (name in setdiff(exports, listed)) {
    fault("reference/index.html: the exported function ", name, " is not listed")
  }
  cat("Exported functions listed in the reference index:", length(intersect(exports, listed)),
      "of", length(exports), "\n")
}

if (!is.null(screenshots)) {
  dir.create(screenshots, showWarnings = FALSE, recursive = TRUE)
  screenshots <- normalizePath(screenshots)
  shots <- c(home = "index.html", `getting-started` = "articles/getting-started.html")
  for (name in names(shots)) {
    file <- file.path(screenshots, paste0("site-", name, ".png"))
    browse(shots[[name]], "--hide-scrollbars", "--window-size=1200,1400",
           "--virtual-time-budget=5000", paste0("--screenshot=", file))
    cat("Screenshot:", file, "\n")
  }
}

if (length(faults) > 0) {
  cat("The site check found ", length(faults), " fault", if (length(faults) > 1) "s", ":\n",
      sep = "")
  cat(paste0("  ", faults), sep = "\n")
  quit(status = 1)
}
cat("The site check passed.\n")
