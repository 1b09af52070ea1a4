// A room the table does not know.
