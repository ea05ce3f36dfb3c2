"""What the end-to-end tests of the add-in expect to meet: its menu, toolbar, settings
application, properties file, snippet commands, the open-web check's message and the
insertion's message."""

APP = "TolvariFP"
MENU = "&Tolvari E-Commerce"
TOOLBAR = "Tolvari"
PROPERTIES_FILE = "TolvariPropertiesFP.tvx"
NO_WEB_TEXT = ("It appears that you do not have a web site open.\r\n"
               "Please open a web before using any of the Tolvari features.")

INSERT_FAILED = "An error occured!  Please be sure you are working in Normal View."

# (menu item, the dialog it opens)
VIEW_CART = ("&View Cart", "frmViewCart")
ADD_TO_CART = ("&Add To Cart", "frmAddToCart")

# (menu item, toolbar button, the dialog both open)
SNIPPET_COMMANDS = [
    ("&Add To Cart", "Add To Cart", "frmAddToCart"),
    ("&View Cart", "View Cart", "frmViewCart"),
    ("&Search", "Search", "frmSearch"),
    ("&Quick Search", "Quick Search", "frmQuickSearch"),
    ("&Driven Search", "Driven Search", "frmDrivenSearch"),
    ("Quick &Form", "Quick Form", "frmQuickForm"),
]
